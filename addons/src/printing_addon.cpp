/*
 * Prints a PDF that the other side of the channel lays out. One job at a time passes from start()
 * through the system dialog to onDialogDone(), which asks for the layout; onLayout() hands the PDF
 * to a worker running printPdfPages(), and finish() frees the slot and replies. The job is a
 * shared object that owns the printer, so each stage keeps it alive for the next. Callbacks hold a
 * weak pointer to m_alive and do nothing once the add-on is gone.
 */
#include "printing_addon.h"

#include "addon_args.h"
#include "velto_channels.h"

#include <QBuffer>
#include <QChildEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QDebug>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTimer>
#include <QtConcurrent>

#include <cmath>

namespace velto::addons {

struct PrintingAddon::Job {
    int jobId = 0;
    QString name;
    // Width and height in points, 72 to the inch, as the caller asked for them.
    QSizeF proposedPt;
    // When set, the layout is asked for the paper chosen in the dialog instead of the proposed
    // size.
    bool dynamicLayout = false;
    ReplyCallback reply;
    std::unique_ptr<QPrinter> printer;
};

PagePlacement placePage(QSizeF page, QSizeF paper)
{
    // Half a point of slack: paper sizes defined in millimetres round.
    const auto fits = [&paper](QSizeF s) {
        return s.width() <= paper.width() + 0.5 && s.height() <= paper.height() + 0.5;
    };
    // An empty size would divide by zero below, so it keeps the default of full scale, unturned.
    if (page.isEmpty() || paper.isEmpty())
        return {};
    if (fits(page))
        return {1.0, false};
    if (fits(page.transposed()))
        return {1.0, true};
    // Too large either way: shrink, turned when that loses less.
    const double straight = std::min(paper.width() / page.width(), paper.height() / page.height());
    // A page of 1000 x 400 on paper of 500 x 800 fits neither way: straight gives min(0.5, 2) =
    // 0.5, turned gives min(1.25, 0.8) = 0.8, so it is turned and drawn at 0.8. On a tie the page
    // stays straight.
    const double turned = std::min(paper.width() / page.height(), paper.height() / page.width());
    return turned > straight ? PagePlacement{turned, true} : PagePlacement{straight, false};
}

QString printPdfPages(const QByteArray &pdf, QPrinter &printer)
{
    if (pdf.isEmpty())
        return QStringLiteral("the document is empty");
    // A file keeps the load synchronous and off the caller's event loop.
    QTemporaryFile file;
    // A short write, on a full disk for instance, counts as a failure, so a truncated PDF is not
    // loaded.
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return QStringLiteral("cannot buffer the document");
    // Closing leaves the temporary file on disk until its object is destroyed. The document is
    // declared after it and so is destroyed first, while the file still exists.
    file.close();
    QPdfDocument doc;
    if (doc.load(file.fileName()) != QPdfDocument::Error::None || doc.pageCount() <= 0)
        return QStringLiteral("the document is not a readable PDF");

    // Puts the painter's origin at the corner of the paper instead of the printable area, which
    // the centring on paperRect() below relies on.
    printer.setFullPage(true);
    const int dpi = std::min(printer.resolution(), 600);
    // The printer counts pages from 1 and gives 0 when no range was chosen; the loop counts from
    // 0. Pages 2 to 9 of a five-page document become 1 to 4.
    int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int to = printer.toPage() > 0 ? std::min(printer.toPage(), doc.pageCount()) - 1 : doc.pageCount() - 1;
    // A range that starts after the end lands here: pages 8 to 9 of five give from 7 and to 4.
    if (from > to)
        return QStringLiteral("the chosen pages are not in the document");

    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("the printer cannot be opened");
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double perPoint = printer.resolution() / 72.0; // device pixels per point
    for (int i = from; i <= to; ++i) {
        // begin() already opened the first sheet, so a new one is asked for only between pages.
        if (i > from && !printer.newPage()) {
            painter.end();
            return QStringLiteral("the printer refused a new page");
        }
        const QSizeF pt = doc.pagePointSize(i);
        // The image size follows the capped dpi, not the device's: a page 595 points wide on a
        // 1200 dpi printer is rendered 4958 pixels wide. The lower bound of 1 keeps a tiny page
        // from asking for an empty image.
        const QSize pixels(std::max(1, int(std::lround(pt.width() * dpi / 72.0))),
                           std::max(1, int(std::lround(pt.height() * dpi / 72.0))));
        QImage image = doc.render(i, pixels);
        if (image.isNull()) {
            painter.end();
            return QStringLiteral("page %1 cannot be rendered").arg(i + 1);
        }
        // placePage() compares in points, so the paper is converted from device pixels first.
        const PagePlacement place = placePage(pt, paper.size() / perPoint);
        painter.save();
        // With the origin in the middle of the paper, a quarter turn keeps the page centred. The
        // save and restore around it stop the shift and turn from adding up over the pages.
        painter.translate(paper.center());
        if (place.rotated)
            painter.rotate(90);
        // The drawn size uses the printer's full resolution, so an image rendered at the 600 dpi
        // cap is stretched to its true size on paper.
        const QSizeF target = pt * perPoint * place.scale;
        painter.drawImage(QRectF(QPointF(-target.width() / 2, -target.height() / 2), target), image);
        painter.restore();
    }
    painter.end();
    return QString();
}

namespace {

// The paper a document of `pt` points asks for: its size named upright and
// turned when wider than high, so the printer and its dialog see one turn.
QPageLayout paperFor(QSizeF pt)
{
    const bool landscape = pt.width() > pt.height();
    const QSizeF upright = landscape ? pt.transposed() : pt;
    // ExactMatch keeps an unusual size as given instead of snapping it to a similar standard one.
    return QPageLayout(QPageSize(upright, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Keeps the proposed paper through Qt's own dialog on Linux, whose page
// set-up falls back to US Letter for a size it has no name for: its
// properties sheet is set to the custom size when shown, and when the clerk
// never opened it the proposal is put back after the dialog.
class PaperKeeper : public QObject
{
public:
    // As a child of the dialog the keeper is deleted with it. It filters the events of the dialog
    // and of the widgets already inside it.
    PaperKeeper(QDialog *dialog, QPageLayout proposed) : QObject(dialog), m_proposed(std::move(proposed))
    {
        dialog->installEventFilter(this);
        for (QWidget *w : dialog->findChildren<QWidget *>())
            w->installEventFilter(this);
    }

    // Must run before the printer's layout is read for the job. Once the sheet has been shown, the
    // clerk's settings there stand and nothing is put back.
    void keepOn(QPrinter *printer) const
    {
        if (m_sheetShown)
            return;
        const QPageLayout now = printer->pageLayout();
        if (!now.pageSize().isEquivalentTo(m_proposed.pageSize()) || now.orientation() != m_proposed.orientation())
            printer->setPageLayout(m_proposed);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Widgets added later get the filter too, and through it their own later children, so a
        // sheet created on demand is noticed when it shows.
        if (event->type() == QEvent::ChildAdded) {
            auto *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && child != watched)
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Show && !m_sheetShown && watched != parent()
                   && qobject_cast<QDialog *>(watched)
                   && watched->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"))) {
            // Set on the first showing only, so reopening the sheet does not overwrite what the
            // clerk entered.
            m_sheetShown = true;
            QPointer<QWidget> sheet = static_cast<QWidget *>(watched);
            // Waits for the event loop, so the fields are filled after the show event has been
            // handled; the guarded pointer covers a sheet deleted in the meantime.
            QTimer::singleShot(0, this, [this, sheet] {
                if (sheet)
                    showProposedOn(sheet);
            });
        }
        // The filter only watches; each event goes on to its widget.
        return false;
    }

private:
    void showProposedOn(QWidget *sheet) const
    {
        // A standard size has its own entry in the sheet, so only a custom one is filled in.
        if (m_proposed.pageSize().id() != QPageSize::Custom)
            return;
        auto *sizes = sheet->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        auto *units = sheet->findChild<QComboBox *>(QStringLiteral("unitCombo"));
        auto *width = sheet->findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth"));
        auto *height = sheet->findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight"));
        auto *turn = sheet->findChild<QRadioButton *>(m_proposed.orientation() == QPageLayout::Landscape
                                                          ? QStringLiteral("landscape")
                                                          : QStringLiteral("portrait"));
        // The fields are looked up by object name inside Qt's own sheet. If one is not found, the
        // sheet is left untouched rather than half filled.
        if (!sizes || !units || !width || !height || !turn)
            return;
        // The custom entry is taken to be the first one that carries no data.
        int custom = -1;
        for (int i = 0; i < sizes->count() && custom < 0; ++i)
            if (!sizes->itemData(i).isValid())
                custom = i;
        if (custom < 0)
            return;
        sizes->setCurrentIndex(custom);
        turn->click();
        // The sheet shows sizes in the unit it has chosen.
        const QVariant unit = units->currentData();
        if (!unit.canConvert<QPageLayout::Unit>())
            return;
        // fullRect() gives the size with the orientation applied: 600 x 300 points in landscape
        // shows as about 8.33 wide and 4.17 high in inches.
        const QSizeF shown = m_proposed.fullRect(unit.value<QPageLayout::Unit>()).size();
        width->setValue(shown.width());
        height->setValue(shown.height());
    }

    QPageLayout m_proposed;
    bool m_sheetShown = false;
};

} // namespace

PrintingAddon::PrintingAddon(Binding *binding, std::function<QWidget *()> window)
    : m_binding(binding), m_window(std::move(window))
{
    // The default runner. open() returns at once, so the result arrives through finished(); the
    // dialog then deletes itself, and the keeper with it.
    m_runner = [](QPrinter *printer, QWidget *parent, std::function<void(bool)> done) {
        auto *dialog = new QPrintDialog(printer, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *keeper = new PaperKeeper(dialog, printer->pageLayout());
        QObject::connect(dialog, &QDialog::finished, dialog, [done, keeper, printer](int result) {
            const bool accepted = result == QDialog::Accepted;
            // The paper is put back before done() is called, because onDialogDone() reads the page
            // layout from the printer.
            if (accepted)
                keeper->keepOn(printer);
            done(accepted);
        });
        dialog->open();
    };
    m_binding->setMethodHandler(QString::fromLatin1(channels::kPrinting),
                                [this](const QString &method, const QVariant &args, ReplyCallback reply) {
                                    if (method == QLatin1String(channels::kPrintLayoutPdf))
                                        start(args, std::move(reply));
                                    else
                                        reply(ChannelReply::notImplemented(method));
                                });
}

PrintingAddon::~PrintingAddon()
{
    *m_alive = false;
    // Takes the channel back so that no new call reaches the add-on. A worker still printing holds
    // its own share of the job and its printer.
    m_binding->setMethodHandler(QString::fromLatin1(channels::kPrinting), {});
}

void PrintingAddon::start(const QVariant &args, ReplyCallback reply)
{
    // m_job stays set from before the dialog opens until finish(), so a second request is turned
    // away with a busy error during the layout and the printing as well.
    if (m_job) {
        reply(ChannelReply::failure(QString::fromLatin1(channels::kErrorBusy),
                                    QStringLiteral("another document is being printed")));
        return;
    }
    const auto jobId = numberArg(args, "jobId");
    const auto name = stringArg(args, "name");
    const auto width = numberArg(args, "width");
    const auto height = numberArg(args, "height");
    // dynamicLayout is optional and counts as false when missing; the other four are required, and
    // an empty size is refused.
    if (!jobId || !name || !width || !height || *width <= 0 || *height <= 0) {
        reply(ChannelReply::failure(QString::fromLatin1(kErrorBadArguments),
                                    QStringLiteral("layoutPdf needs jobId, name, width and height")));
        return;
    }
    auto job = std::make_shared<Job>();
    job->jobId = int(*jobId);
    job->name = *name;
    job->proposedPt = QSizeF(*width, *height);
    job->dynamicLayout = boolArg(args, "dynamicLayout").value_or(false);
    job->reply = std::move(reply);
    job->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    job->printer->setDocName(job->name);
    const QPageLayout paper = paperFor(job->proposedPt);
    // If the layout is refused as a whole, size and orientation are set one by one, so that one
    // can still take effect without the other.
    if (!job->printer->setPageLayout(paper)) {
        job->printer->setPageSize(paper.pageSize());
        job->printer->setPageOrientation(paper.orientation());
    }
    // Set before the runner is called: if a runner reported back at once, finish() would already
    // have cleared the slot, and setting it afterwards would leave the add-on busy.
    m_job = job;
    std::weak_ptr<bool> alive = m_alive;
    m_runner(job->printer.get(), m_window ? m_window() : nullptr, [this, alive, job](bool accepted) {
        if (!alive.expired())
            onDialogDone(job, accepted);
    });
}

void PrintingAddon::onDialogDone(std::shared_ptr<Job> job, bool accepted)
{
    // Cancelling is a successful reply with its own status, not an error.
    if (!accepted) {
        finish(job, ChannelReply::success(
                        QVariantMap{{QStringLiteral("status"), QString::fromLatin1(channels::kPrintStatusCancelled)}}));
        return;
    }
    // Without dynamicLayout the PDF is laid out for the proposed size with zero margins, whatever
    // paper was chosen; placePage() later turns or shrinks it to fit.
    QSizeF paper = job->proposedPt;
    QMarginsF margins;
    if (job->dynamicLayout) {
        const QPageLayout layout = job->printer->pageLayout();
        paper = layout.fullRect(QPageLayout::Point).size();
        margins = layout.margins(QPageLayout::Point);
    }
    const QVariantMap args{
        {QStringLiteral("jobId"), job->jobId},
        {QStringLiteral("width"), paper.width()},
        {QStringLiteral("height"), paper.height()},
        {QStringLiteral("marginLeft"), margins.left()},
        {QStringLiteral("marginTop"), margins.top()},
        {QStringLiteral("marginRight"), margins.right()},
        {QStringLiteral("marginBottom"), margins.bottom()},
    };
    std::weak_ptr<bool> alive = m_alive;
    // The PDF comes back as the answer to this call, so the job waits in the callback until the
    // other side replies.
    m_binding->invokeMethod(QString::fromLatin1(channels::kPrintingLayout), QString::fromLatin1(channels::kPrintOnLayout),
                            args, [this, alive, job](const ChannelReply &r) {
                                if (!alive.expired())
                                    onLayout(job, r);
                            });
}

void PrintingAddon::onLayout(std::shared_ptr<Job> job, const ChannelReply &layout)
{
    // An answer that succeeded but holds no bytes, or another type, fails the job just as an error
    // does.
    if (!layout.ok || layout.value.typeId() != QMetaType::QByteArray || layout.value.toByteArray().isEmpty()) {
        const QString why = layout.ok ? QStringLiteral("the layout gave no PDF") : layout.error.message;
        finish(job, ChannelReply::failure(QString::fromLatin1(channels::kErrorLayoutFailed), why));
        return;
    }
    // Rasterising and spooling run on a worker; the printer moves there with the job.
    const QByteArray pdf = layout.value.toByteArray();
    auto *watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture(), so a worker that finishes quickly is not missed. The result is
    // the reason text of printPdfPages(), and empty means printed.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, job] {
        const QString error = watcher->result();
        // Deleted later because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        if (error.isEmpty())
            finish(job, ChannelReply::success(QVariantMap{
                            {QStringLiteral("status"), QString::fromLatin1(channels::kPrintStatusPrinted)}}));
        else
            finish(job, ChannelReply::failure(QString::fromLatin1(channels::kErrorPrintFailed), error));
    });
    // The job (and its printer) stays alive until the worker is done.
    watcher->setFuture(QtConcurrent::run([pdf, job] { return printPdfPages(pdf, *job->printer); }));
}

void PrintingAddon::finish(std::shared_ptr<Job> job, const ChannelReply &reply)
{
    // The slot is freed before the reply goes out, so its receiver may start the next document
    // right away.
    if (m_job == job)
        m_job.reset();
    if (!reply.ok)
        qWarning().noquote() << "[PrintingAddon]" << job->name << ":" << reply.error.message;
    if (job->reply)
        job->reply(reply);
}

} // namespace velto::addons
