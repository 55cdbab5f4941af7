// Screens may include widget headers.
#include <QWidget>
