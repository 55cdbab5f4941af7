// Each numbered line breaks one rule; check_sources.py must name all six.
#include <QWidget>                                              // 1
#include <QtWidgets/QLabel>                                     // 2
#include <QDateTime>

// Neither a comment co_await f({1}) nor a string counts.
const char *text = "co_await f({1})";

QCoro::Task<> breaches()
{
    co_await send({{"a", 1}});                                  // 3
    co_await run(QStringList{QStringLiteral("x")});             // 4
    co_await Awaiter{42};                                       // 5
    const QDateTime at = QDateTime::currentDateTime();          // 6
    const QVariantMap args{{"a", 1}};
    co_await send(args);
    co_return;
}
