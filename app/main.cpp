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

QCoro::Task<> setUpWindow()
{
    auto &ch = EngineChannels::instance();
    const QString wc = QString::fromLatin1(channels::kWindowControl);
    co_await ch.invoke(wc, QStringLiteral("ensureInitialized"));
    co_await ch.invoke(wc, QStringLiteral("waitUntilReadyToShow"));
    co_await ch.invoke(wc, QStringLiteral("setSize"), QVariantMap{{"width", 1280.0}, {"height", 820.0}});
    co_await ch.invoke(wc, QStringLiteral("setMinimumSize"),
                       QVariantMap{{"width", 1050.0}, {"height", 700.0}, {"devicePixelRatio", 1.0}});
    co_await ch.invoke(wc, QStringLiteral("setTitle"), QVariantMap{{"title", kWindowTitle}});
    co_await ch.invoke(wc, QStringLiteral("show"));
    co_await ch.invoke(wc, QStringLiteral("focus"));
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
