// Entry point of the compiled logic (data/app.so). The engine loads this
// module and calls velto_app_main; the shell replaces the placeholder below.
#include <QLabel>

extern "C" __attribute__((visibility("default"))) int velto_app_main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
