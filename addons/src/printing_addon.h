#pragma once

#include "velto_binding.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace velto::addons {

// How a page of `page` points sits on paper of `paper` points: at its own
// size (turned a quarter when only that fits), shrunk only when it is larger
// than the paper either way.
struct PagePlacement {
    double scale = 1.0;
    bool rotated = false;
};
PagePlacement placePage(QSizeF page, QSizeF paper);

// Draws every page of a PDF onto the printer: each page rasterised at the
// printer's resolution (at most 600 dpi), one at a time, centred on the
// paper as placePage() says. Returns an empty text on success, else the reason.
QString printPdfPages(const QByteArray &pdf, QPrinter &printer);

// The system print dialog for documents whose PDF the logic lays out.
class PrintingAddon : public QObject
{
public:
    // Shows the dialog for the printer and calls done(accepted) later.
    using DialogRunner = std::function<void(QPrinter *printer, QWidget *parent, std::function<void(bool)> done)>;

    PrintingAddon(Binding *binding, std::function<QWidget *()> window);
    ~PrintingAddon() override;

    // Tests replace the system dialog.
    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }

private:
    struct Job;
    void start(const QVariant &args, ReplyCallback reply);
    void onDialogDone(std::shared_ptr<Job> job, bool accepted);
    void onLayout(std::shared_ptr<Job> job, const ChannelReply &layout);
    void finish(std::shared_ptr<Job> job, const ChannelReply &reply);

    Binding *m_binding;
    std::function<QWidget *()> m_window;
    DialogRunner m_runner;
    std::shared_ptr<Job> m_job; // the one job whose dialog or printing is under way
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velto::addons
