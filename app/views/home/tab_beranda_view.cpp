/*
 * Builds the home page once and afterwards changes it in place. The constructor runs the `_build`
 * methods, which place the widgets and leave pointers to the changeable ones in members; it then
 * connects the providers' `changed` signals and draws once by hand. The redraw methods use those
 * pointers without a null check, so the builders must have run first. `redraw()` sets texts and
 * the busy flag on widgets that stay, while `redrawLetters()` throws its rows away and makes new
 * ones. Clicks and keys on the cards leave the page as a tab index through `onNavigateToTab`. Icon
 * backgrounds come from a pixmap cache shared by the icons of this page.
 */
#include "views/home/tab_beranda_view.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/employee_provider.h"
#include "providers/letter_provider.h"
#include "providers/student_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/chip.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The rounded patch of colour of a size: the outline the style sheet engine
// fills for a rounded background, so it looks the same. Filling an
// antialiased outline is most of a home page paint; the few patches the
// page shows are drawn once and then copied.
QPixmap washPatch(const QSize &size, const QColor &wash, int radius, qreal dpr)
{
    // Lives as long as the process and drops nothing, so it suits a small, fixed set of sizes and
    // colours. A size or colour that varies freely would make it grow without end. Pixmaps belong
    // to the GUI thread, and so does this cache.
    static QHash<QString, QPixmap> kept;
    // The key holds each input that changes the pixels; a new parameter of the drawing must be
    // added here too, or one look would be served for another. `HexArgb` keeps the alpha, so two
    // strengths of the same colour get separate entries.
    const QString key = QStringLiteral("%1x%2 %3 %4 %5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(wash.name(QColor::HexArgb))
                            .arg(radius)
                            .arg(dpr);
    // `constFind` hands back the stored pixmap without a second lookup and without detaching the
    // hash.
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return *found;
    const QRectF box(QPointF(0, 0), QSizeF(size));
    // The radius is held to half the shorter side, so that opposite corners can't overlap. A 36 x
    // 36 patch with radius 18 reaches that limit exactly and comes out as a circle.
    const qreal r = qMin<qreal>(radius, qMin(box.width(), box.height()) / 2);
    // Runs clockwise from the left end of the top edge. `arcTo` takes the box of the full circle,
    // a start angle counted counter-clockwise from three o'clock, and a sweep; -90 therefore turns
    // clockwise. The top right corner goes from 90 to 0 degrees, the bottom right from 0 to -90,
    // the bottom left from 270 to 180 and the top left from 180 to 90.
    QPainterPath outline;
    outline.moveTo(box.x() + r, box.y());
    outline.lineTo(box.right() - r, box.y());
    outline.arcTo(box.right() - 2 * r, box.y(), 2 * r, 2 * r, 90, -90);
    outline.lineTo(box.right(), box.bottom() - r);
    outline.arcTo(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r, 0, -90);
    outline.lineTo(box.x() + r, box.bottom());
    outline.arcTo(box.x(), box.bottom() - 2 * r, 2 * r, 2 * r, 270, -90);
    outline.lineTo(box.x(), box.y() + r);
    outline.arcTo(box.x(), box.y(), 2 * r, 2 * r, 180, -90);
    outline.closeSubpath();
    // Allocated in device pixels but drawn in logical ones: a 46 x 46 patch at ratio 1.5 holds 69
    // x 69 pixels, and setting the ratio lets the outline above keep its logical coordinates.
    QPixmap patch(size * dpr);
    patch.setDevicePixelRatio(dpr);
    // A new pixmap starts with undefined content; without this fill the corners outside the
    // outline would show it.
    patch.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is copied into the cache, as its shared
        // data should not be copied while something still paints on it.
        QPainter painter(&patch);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline, wash);
    }
    // Pixmaps share their data implicitly, so the cached and the returned one cost a single
    // buffer.
    kept.insert(key, patch);
    return patch;
}

// An icon on a rounded patch of colour, painted here: a style sheet of its
// own on each icon made every visit parse and match one more sheet per icon.
class WashedIcon : public QLabel
{
public:
    // `wash` is painted as given, alpha included, and `radius` counts in logical pixels.
    WashedIcon(const QColor &wash, int radius, QWidget *parent) : QLabel(parent), m_wash(wash), m_radius(radius) {}

protected:
    // The patch goes down first and the label then draws its icon over it. The inner block
    // matters: the base class opens its own painter on this widget, and two may not be active on
    // it at once.
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            // Size and pixel ratio are read at each paint, so after a move to a screen with
            // another ratio the icon fetches a patch of matching sharpness.
            painter.drawPixmap(0, 0, washPatch(size(), m_wash, m_radius, devicePixelRatioF()));
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_wash;
    int m_radius;
};

// The icon of a card or tile in a square tinted with its accent colour.
QLabel *accentIcon(QStyle::StandardPixmap which, const QColor &accent, int size, QWidget *parent)
{
    // The tint is the accent itself at alpha 36 of 255, about 14 percent, so the surface below
    // shows through while the icon on top keeps the full colour.
    QColor wash = accent;
    wash.setAlpha(36);
    auto *icon = new WashedIcon(wash, 8, parent);
    icon->setPixmap(icons::tinted(icons::standard(which), accent).pixmap(size, size));
    icon->setAlignment(Qt::AlignCenter);
    // Leaves 8 pixels around the icon on each side: an icon of 24 sits in a square of 40. The
    // fixed size also stops the layouts from stretching the patch.
    icon->setFixedSize(size + 16, size + 16);
    return icon;
}

// A value of nothing but spaces counts as missing. The trimming serves the test alone: text with
// content is returned as stored, outer spaces included.
QString orDash(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty() ? *text : QStringLiteral("-");
}

// Empties the layout for a redraw. It deletes the widgets placed directly in it; an item that is a
// nested layout would lose its item but not the widgets inside, so each row has to be added as one
// widget.
void clearRows(QVBoxLayout *layout)
{
    while (layout->count() > 0) {
        QLayoutItem *item = layout->takeAt(0);
        if (QWidget *old = item->widget()) {
            // `deleteLater` acts once control is back in the event loop. Until then the old row is
            // still a child of the box and would show among the new rows if it were not hidden.
            old->hide();
            old->deleteLater();
        }
        // `takeAt` hands the item over to the caller, and deleting it doesn't delete its widget;
        // both have to be released.
        delete item;
    }
}

} // namespace

// Made without a parent, the line belongs to the caller until a layout adds it and moves it under
// its own widget.
QFrame *letterRowDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("letterRowDivider"));
    theme::setRole(line, theme::Role::line);
    line->setFixedHeight(1);
    return line;
}

TapCard::TapCard(QWidget *parent)
    : QFrame(parent)
{
    theme::setRole(this, theme::Role::card);
    // A frame takes no focus by default; without this policy neither Tab nor a click would bring
    // the keys to `keyPressEvent`.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TapCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release decides, not the press, and it must fall inside the card: dragging off before
    // letting go cancels the tap. The signal goes out before the base handler runs, so a directly
    // connected slot must not delete the card on the spot.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

void TapCard::keyPressEvent(QKeyEvent *event)
{
    // Return is the main key and Enter the one on the keypad. A handled key stops here, while
    // other keys go to the base class, which leaves them for the parent, so shortcuts and
    // scrolling keep working.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}

// The providers are held as references taken from the scope, so they must outlive the view.
TabBerandaView::TabBerandaView(AppScope &scope, std::function<void(int)> navigate, QWidget *parent)
    : QWidget(parent)
    , onNavigateToTab(std::move(navigate))
    , m_app(scope.get<AppProvider>())
    , m_letters(scope.get<LetterProvider>())
    , m_students(scope.get<StudentProvider>())
    , m_employees(scope.get<EmployeeProvider>())
    , m_academic(scope.get<AcademicProvider>())
{
    setObjectName(QStringLiteral("tabBerandaView"));
    QWidget *page = form_fields::scrollingPage(this, QStringLiteral("berandaPage"));
    // The page fills itself with its plain colour: opaque, it spares the
    // scroll area's viewport filling the same pixels under it on every paint.
    page->setAttribute(Qt::WA_StyledBackground, false);
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(18);

    // Each part is made inside the page: moving a finished part under a new
    // parent would re-style its whole tree.
    column->addWidget(_buildBanner(page));
    column->addWidget(_buildSchoolYearCycleSection(page));

    // The accents are worked into the icon pixmaps while the cards are built; `redraw()` doesn't
    // recolour them.
    const auto &pal = theme::palette();
    auto *stats = new QHBoxLayout;
    stats->setSpacing(14);
    // Each card gets its own figures struct to fill, which `redraw()` later writes through;
    // sharing one between two cards would leave the first stuck at its starting text. The last
    // number inside the call is the tab index, tied to the order of the ribbon, and the stretch of
    // 1 gives the four cards equal width.
    stats->addWidget(_buildStatCard(page, QStringLiteral("Peserta Didik"), QStringLiteral("studentsCard"), m_studentFigures, QStyle::SP_DirHomeIcon, pal.primary, 2), 1);
    stats->addWidget(_buildStatCard(page, QStringLiteral("Guru & GTK"), QStringLiteral("staffCard"), m_staffFigures, QStyle::SP_FileDialogDetailedView, pal.success, 3), 1);
    stats->addWidget(_buildStatCard(page, QStringLiteral("Rombel Kelas"), QStringLiteral("classesCard"), m_classFigures, QStyle::SP_DirIcon, pal.violet, 4), 1);
    stats->addWidget(_buildStatCard(page, QStringLiteral("Agenda Persuratan"), QStringLiteral("lettersCard"), m_letterFigures, QStyle::SP_FileIcon, pal.orange, 6), 1);
    column->addLayout(stats);

    column->addWidget(labels::sized(QStringLiteral("Navigasi Modul & Aksi Cepat"), labels::Size::section, labels::Weight::bold,
                                    theme::Tone::none, page));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(14);
    // The first three tiles lead to the same tabs, in the same accents, as the stat cards above
    // them. The fourth differs: it opens tab 7, while the letters card opens 6.
    actions->addWidget(_buildActionTile(page, QStringLiteral("Buku Induk Siswa"),
                                        QStringLiteral("Kelola data siswa baru, NISN, rombel, dan biodata"),
                                        QStyle::SP_DirHomeIcon, pal.primary, 2), 1);
    actions->addWidget(_buildActionTile(page, QStringLiteral("Direktori Kepegawaian"),
                                        QStringLiteral("Manajemen guru & staf TU, status ASN, dan penugasan"),
                                        QStyle::SP_FileDialogDetailedView, pal.success, 3), 1);
    actions->addWidget(_buildActionTile(page, QStringLiteral("Rombel & Akademik"),
                                        QStringLiteral("Pengaturan jadwal pelajaran, kenaikan kelas, dan mapel"),
                                        QStyle::SP_DirIcon, pal.violet, 4), 1);
    actions->addWidget(_buildActionTile(page, QStringLiteral("Cetak Amplop 11x23"),
                                        QStringLiteral("Cetak amplop kabinet & label surat resmi ke printer"),
                                        QStyle::SP_DialogSaveButton, pal.orange, 7), 1);
    column->addLayout(actions);

    auto *lettersHead = new QHBoxLayout;
    lettersHead->addWidget(labels::sized(QStringLiteral("5 Surat Dinas Terbaru"), labels::Size::section, labels::Weight::bold,
                                         theme::Tone::none, page));
    lettersHead->addStretch(1);
    auto *openAgenda = new QPushButton(icons::standard(QStyle::SP_ArrowRight), QStringLiteral("Buka Buku Agenda Lengkap"), page);
    openAgenda->setObjectName(QStringLiteral("openAgendaButton"));
    theme::setRole(openAgenda, theme::Role::link);
    openAgenda->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    // The same index as the letters card; if the ribbon order changes, both have to follow.
    connect(openAgenda, &QPushButton::clicked, this, [this] { onNavigateToTab(6); });
    lettersHead->addWidget(openAgenda);
    column->addLayout(lettersHead);
    column->addWidget(_buildLettersBox(page));
    // Takes the surplus height of a tall window, so the parts stay together at the top instead of
    // spreading out.
    column->addStretch(1);

    // Any of the five providers refreshes all figures, which costs little since labels only get
    // new texts. Rebuilding widgets costs more, so years and letters are tied to their own
    // provider alone.
    connect(&m_app, &AppProvider::changed, this, &TabBerandaView::redraw);
    connect(&m_letters, &LetterProvider::changed, this, &TabBerandaView::redraw);
    connect(&m_students, &StudentProvider::changed, this, &TabBerandaView::redraw);
    connect(&m_employees, &EmployeeProvider::changed, this, &TabBerandaView::redraw);
    connect(&m_academic, &AcademicProvider::changed, this, [this] {
        redraw();
        redrawYears();
    });
    // A second connection on the same signal: the first renews the counts, this one the rows.
    connect(&m_letters, &LetterProvider::changed, this, &TabBerandaView::redrawLetters);
    // The signals report later changes only. Data the providers already hold would stay invisible
    // until the next one without this first drawing.
    redraw();
    redrawYears();
    redrawLetters();
}

// Leaves the school line empty and the button idle; `redraw()` gives both their state.
QWidget *TabBerandaView::_buildBanner(QWidget *parent)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("berandaBanner"));
    theme::setRole(banner, theme::Role::card);
    theme::setTone(banner, theme::Tone::primary);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    row->addWidget(accentIcon(QStyle::SP_ComputerIcon, theme::palette().primary, 30, banner));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(labels::sized(QStringLiteral("Portal Administrasi & Tata Usaha Sekolah"), labels::Size::headline,
                                   labels::Weight::bold, theme::Tone::none, banner));
    m_schoolLine = form_fields::helperLabel(QString(), banner);
    m_schoolLine->setObjectName(QStringLiteral("berandaSchoolLine"));
    // The line carries the school's name. Left to detect the format itself, the label would
    // interpret a name that looks like markup instead of showing it.
    m_schoolLine->setTextFormat(Qt::PlainText);
    m_schoolLine->setWordWrap(true);
    texts->addWidget(m_schoolLine);
    row->addLayout(texts, 1);
    m_sync = new BusyButton(QStringLiteral("Sinkron Sekarang"), icons::tinted(icons::standard(QStyle::SP_BrowserReload), Qt::white),
                            banner);
    m_sync->setObjectName(QStringLiteral("berandaSyncButton"));
    m_sync->setAccessibleName(QStringLiteral("Sinkron Sekarang"));
    m_sync->setBusyText(QStringLiteral("Sinkronisasi..."));
    m_sync->setRingColor(Qt::white);
    theme::setRole(m_sync, theme::Role::primary);
    // The holder refuses a second run while one is going; its result is not shown here.
    connect(m_sync, &QPushButton::clicked, this, [this] { detach(m_app.triggerSync(false), "[TabBerandaView] triggerSync"); });
    row->addWidget(m_sync, 0, Qt::AlignVCenter);
    return banner;
}

// `figures` is an output: the two labels belong to the card, and the struct merely points at them
// so that `redraw()` can reach them.
TapCard *TabBerandaView::_buildStatCard(QWidget *parent, const QString &title, const QString &name, StatFigures &figures,
                                        QStyle::StandardPixmap icon, const QColor &accent, int tab)
{
    auto *card = new TapCard(parent);
    card->setObjectName(name);
    card->setAccessibleName(title);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(accentIcon(icon, accent, 24, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = form_fields::helperLabel(title, card);
    texts->addWidget(caption);
    figures.value = labels::sized(QStringLiteral("0"), labels::Size::figureLarge, labels::Weight::bold, theme::Tone::none, card);
    // The name is the same on all four cards, so a lookup has to start from the card, whose own
    // name is unique.
    figures.value->setObjectName(QStringLiteral("statValue"));
    texts->addWidget(figures.value);
    figures.detail = form_fields::helperLabel(QString(), card);
    figures.detail->setObjectName(QStringLiteral("statDetail"));
    figures.detail->setTextFormat(Qt::PlainText);
    figures.detail->setWordWrap(true);
    texts->addWidget(figures.detail);
    row->addLayout(texts, 1);
    // `tab` is captured by value because the connection outlives this call.
    connect(card, &TapCard::tapped, this, [this, tab] { onNavigateToTab(tab); });
    return card;
}

// Built like a stat card but with fixed texts, so nothing is kept for a redraw and the tile is
// reachable just through its parent.
TapCard *TabBerandaView::_buildActionTile(QWidget *parent, const QString &title, const QString &subtitle,
                                          QStyle::StandardPixmap icon, const QColor &accent, int tab)
{
    auto *tile = new TapCard(parent);
    tile->setObjectName(QStringLiteral("actionTile"));
    // The visible texts sit in child labels, while the focus lands on the tile; name and
    // description let a screen reader announce the tile itself.
    tile->setAccessibleName(title);
    tile->setAccessibleDescription(subtitle);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    column->addWidget(accentIcon(icon, accent, 22, tile));
    column->addWidget(labels::sized(title, labels::Size::body, labels::Weight::bold, theme::Tone::none, tile));
    auto *sub = form_fields::helperLabel(subtitle, tile);
    sub->setWordWrap(true);
    column->addWidget(sub);
    // Tiles in one row share the height of the tallest, and the subtitles wrap to different line
    // counts. The stretch keeps the shorter ones aligned at the top.
    column->addStretch(1);
    connect(tile, &TapCard::tapped, this, [this, tab] { onNavigateToTab(tab); });
    return tile;
}

// Returns an empty box, which `redrawLetters()` fills. It has no margins or spacing, so the
// dividers run from edge to edge; the rows bring their own margins.
QWidget *TabBerandaView::_buildLettersBox(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("berandaLetters"));
    theme::setRole(box, theme::Role::card);
    m_letterList = new QVBoxLayout(box);
    m_letterList->setContentsMargins(0, 0, 0, 0);
    m_letterList->setSpacing(0);
    return box;
}

void TabBerandaView::redraw()
{
    const std::optional<SchoolModel> &school = m_app.school();
    // Covers both no school and a school without a name. The line then reads, for example,
    // "Sekolah • Status: Online (Terhubung ke Cloud)".
    const QString name = school && !school->name.isEmpty() ? school->name : QStringLiteral("Sekolah");
    m_schoolLine->setText(name + QStringLiteral(" • Status: ")
                          + (m_app.isOnline() ? QStringLiteral("Online (Terhubung ke Cloud)")
                                              : QStringLiteral("Offline Mode (Database Lokal Komputer)")));
    // Follows the provider's flag instead of the click, so a synchronisation started elsewhere
    // shows here as well.
    m_sync->setBusy(m_app.isSyncing());

    m_studentFigures.value->setText(QString::number(m_students.totalCount()));
    // With 120 boys and 130 girls this gives "120 L • 130 P"; the order of the two `arg` calls
    // decides which number goes where.
    m_studentFigures.detail->setText(QStringLiteral("%1 L • %2 P").arg(m_students.maleCount()).arg(m_students.femaleCount()));
    m_staffFigures.value->setText(QString::number(m_employees.totalCount()));
    // Permanent foundation staff are no civil servants: only a PNS type counts.
    m_staffFigures.detail->setText(
        QStringLiteral("%1 PNS • %2 PPPK").arg(m_employees.civilServantCount()).arg(m_employees.pppkCount()));
    // Classes and subjects are counted from the lists the provider holds, unlike the other cards,
    // which ask for ready totals.
    m_classFigures.value->setText(QString::number(m_academic.classes().size()));
    m_classFigures.detail->setText(QString::number(m_academic.subjects().size()) + QStringLiteral(" Mapel Kurikulum"));
    m_letterFigures.value->setText(QString::number(m_letters.totalLetters()));
    m_letterFigures.detail->setText(
        QStringLiteral("%1 Keluar • %2 Masuk").arg(m_letters.outgoingCount()).arg(m_letters.incomingCount()));
}

void TabBerandaView::redrawLetters()
{
    // Rows are made apart and added: made inside the shown, polished box,
    // each would be polished before its margins and roles are set.
    clearRows(m_letterList);
    const QList<LetterModel> &letters = m_letters.letters();
    // The notice goes into the same layout as the rows, so the clearing at the next redraw removes
    // it once a letter exists.
    if (letters.isEmpty()) {
        auto *empty = form_fields::helperLabel(
            QStringLiteral("Belum ada data surat. Silakan buat surat baru dari tab Persuratan."));
        empty->setObjectName(QStringLiteral("berandaNoLetters"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setContentsMargins(16, 28, 16, 28);
        m_letterList->addWidget(empty);
        return;
    }
    const auto &pal = theme::palette();
    // Takes the first five as the provider orders them; nothing is sorted here, so the heading's
    // promise of the latest letters rests on that order. The type is spelled out because the
    // literal 5 is an `int` and `std::min` needs both sides alike.
    const qsizetype shown = std::min<qsizetype>(5, letters.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const LetterModel &letter = letters.at(i);
        // Placed before each row but the first, so none trails at the end: three letters give
        // three rows and two dividers.
        if (i > 0)
            m_letterList->addWidget(letterRowDivider());
        auto *entry = new QWidget;
        entry->setObjectName(QStringLiteral("berandaLetterRow"));
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        // Whatever is not exactly "outgoing" is drawn as incoming, an empty type included.
        const bool outgoing = letter.correspondenceType == QLatin1String("outgoing");
        auto *icon = new WashedIcon(outgoing ? pal.primaryContainer : pal.successContainer, 18, entry);
        icon->setObjectName(outgoing ? QStringLiteral("outgoingIcon") : QStringLiteral("incomingIcon"));
        icon->setPixmap(icons::tinted(icons::standard(outgoing ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown),
                                      outgoing ? pal.primary : pal.success)
                            .pixmap(20, 20));
        // Together with the radius of 18 this makes the patch a circle, with 8 pixels around the
        // icon of 20. Size and radius must change together.
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *subject = labels::sized(letter.subject, labels::Size::body, labels::Weight::bold, theme::Tone::none, entry);
        subject->setObjectName(QStringLiteral("letterSubject"));
        subject->setWordWrap(true);
        texts->addWidget(subject);
        auto *line = form_fields::helperLabel(QStringLiteral("No: ") + orDash(letter.referenceNumber)
                                              + QStringLiteral(" • Tgl: ") + letter.date + QStringLiteral(" • Tujuan: ")
                                              + orDash(letter.recipient),
                                              entry);
        line->setObjectName(QStringLiteral("letterLine"));
        // Reference number and recipient are stored texts and must appear literally, not be read
        // as markup.
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        texts->addWidget(line);
        row->addLayout(texts, 1);
        // Just the exact value "synced" earns the green badge; any other status shows as pending.
        const bool synced = letter.syncStatus == QLatin1String("synced");
        auto *badge = new Pill(synced ? QStringLiteral("Tersinkron") : QStringLiteral("Pending Sync"),
                               synced ? pal.success : pal.amber, entry);
        badge->setObjectName(QStringLiteral("letterStatus"));
        row->addWidget(badge, 0, Qt::AlignVCenter);
        // Adding the finished row moves it under the box, which owns it from then on.
        m_letterList->addWidget(entry);
    }
}

} // namespace velto
