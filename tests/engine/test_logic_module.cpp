// Stand-in logic modules for the engine's tests.
#include "velto_binding.h"

#include <QLabel>

#if defined(VELTO_TEST_LOGIC_starts)
extern "C" __attribute__((visibility("default"))) int velto_app_main(velto::Binding *binding, int argc,
                                                                     const char *const *argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    auto *label = new QLabel(args.join(QLatin1Char('|')));
    label->setObjectName(QStringLiteral("testLogicRoot"));
    binding->setRootWidget(label);
    // Answers on a channel so the test sees the binding works end to end.
    binding->setMethodHandler(QStringLiteral("test/echo"),
                              [](const QString &method, const QVariant &a, velto::ReplyCallback reply) {
                                  reply(velto::ChannelReply::success(QVariantList{method, a}));
                              });
    return 0;
}
#elif defined(VELTO_TEST_LOGIC_late)
// Gives its root only when asked on a channel, as a logic does that waits
// for its window options first.
extern "C" __attribute__((visibility("default"))) int velto_app_main(velto::Binding *binding, int, const char *const *)
{
    binding->setMethodHandler(QStringLiteral("test/root"),
                              [binding](const QString &, const QVariant &, velto::ReplyCallback reply) {
                                  auto *label = new QLabel(QStringLiteral("root"));
                                  label->setObjectName(QStringLiteral("testLogicRoot"));
                                  binding->setRootWidget(label);
                                  reply(velto::ChannelReply::success(QVariant()));
                              });
    return 0;
}
#elif defined(VELTO_TEST_LOGIC_refuses)
extern "C" __attribute__((visibility("default"))) int velto_app_main(velto::Binding *, int, const char *const *)
{
    return 3;
}
#else
extern "C" __attribute__((visibility("default"))) int some_other_function()
{
    return 0;
}
#endif
