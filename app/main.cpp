// Entry point of the compiled logic (data/app.so). The engine loads this
// module and calls velto_app_main with its binding; the logic's main runs
// from there. Until the shell lands, main shows a placeholder page.
#include "core/support/async.h"
#include "platform/engine_channels.h"
#include "velto_channels.h"

#include <QCoroTask>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>

namespace velto {

namespace {
const QString kWindowTitle = QStringLiteral("Velto Desktop - Tata Kelola Administrasi & Persuratan");

QWidget *placeholderPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("placeholderPage"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF3, 0xF3));
    page->setPalette(pal);
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(kWindowTitle, page);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(18);
    title->setFont(font);
    layout->addWidget(title);
    return page;
}

// A plain function, so no string literal ends up inside a coroutine frame.
QCoro::Task<QVariant> windowControl(const char *method, QVariantMap args = {})
{
    return EngineChannels::instance().invoke(QString::fromLatin1(channels::kWindowControl),
                                             QString::fromLatin1(method), args);
}

QVariantMap sizeArgs(double width, double height)
{
    return {{QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}

QList<QPair<const char *, QVariantMap>> windowSteps()
{
    QVariantMap minimum = sizeArgs(1050, 700);
    minimum.insert(QStringLiteral("devicePixelRatio"), 1.0);
    return {
        {"ensureInitialized", {}},
        {"waitUntilReadyToShow", {}},
        {"setSize", sizeArgs(1280, 820)},
        {"setMinimumSize", minimum},
        {"setTitle", {{QStringLiteral("title"), kWindowTitle}}},
        {"show", {}},
        {"focus", {}},
    };
}

QCoro::Task<> setUpWindow()
{
    // The calls are prepared outside the coroutine (GCC 12 cannot keep
    // string literals in a coroutine frame).
    const QList<QPair<const char *, QVariantMap>> steps = windowSteps();
    for (const auto &step : steps)
        co_await windowControl(step.first, step.second);
}

} // namespace

// The logic's main: placeholder page and window set-up.
void main()
{
    EngineChannels::instance().setRootWidget(placeholderPage());
    detach(setUpWindow(), "[main] window set-up");
}

} // namespace velto

extern "C" __attribute__((visibility("default"))) int velto_app_main(velto::Binding *binding, int argc,
                                                                     const char *const *argv)
{
    (void)argc; // the logic ignores its arguments
    (void)argv;
    if (!binding)
        return 1;
    try {
        velto::EngineChannels::instance().attach(binding);
        velto::main();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[main] start-up failed:" << e.what();
        return 1;
    }
    return 0;
}
