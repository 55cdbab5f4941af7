/*
 * Builds the white sheet on which a letter is previewed or edited, and the text field that grows
 * with its lines. The sheet's labels are made first and filled later: separate calls hand over the
 * letterhead, the body and the signature, and each may be repeated as the content changes. Three
 * bodies share one place, the plain letter, the decree and the editor canvas; the last two and the
 * signature blocks are made on first use, and a single index says which body shows. Logos may load
 * in the background, so a running number ties each answer to the latest request. The field
 * measures its wrapped lines itself and reports their height to the layout.
 */
#include "views/letters/letter_page_view.h"

#include "core/support/image_source.h"
#include "core/support/resource_paths.h"
#include "views/letters/sheet_label.h"
#include "widgets/form_fields.h"
#include "widgets/labels.h"
#include "widgets/icons.h"
#include "widgets/surat_qr_code_widget.h"
#include "widgets/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

constexpr int kSheetWidth = 620;
constexpr int kSheetMinHeight = 880;
// Both the fixed side of a logo's label and the box its picture is scaled into.
constexpr int kLogoSide = 54;

// Letter sizes are in the page's own pixels.
QFont letterFont(const QString &family, double px, bool bold = false, double spacing = 0)
{
    QFont f(family);
    // Pixel sizes are whole numbers of at least 1, so fractional sizes are rounded: 9.5 becomes
    // 10, 9.2 becomes 9, and both 8 and 7.5 become 8. Small differences between the sizes used
    // below can vanish this way.
    f.setPixelSize(std::max(1, qRound(px)));
    f.setBold(bold);
    if (spacing > 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// Sets both text roles, since widgets differ in which one they draw with, and leaves the rest of
// the palette alone.
void setInk(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

// Returns a label without a parent; it gets one when it is added to a layout that belongs to a
// widget. The name becomes the object name, and several labels may share it.
QLabel *letterLabel(const char *name, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    auto *l = new SheetLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Black is set explicitly because the sheet stays white whatever text colour the surrounding
    // palette has.
    setInk(l, Qt::black);
    return l;
}

QColor greyInk() { return theme::palette().onSurfaceVariant; }

// "Nomor: …"; the kind's example only stands in, pale and slanted, until
// the letter is given its own number.
void showNumber(QLabel *label, const LetterBodyContent &c, const QString &family)
{
    QFont f = letterFont(family, 9.5);
    f.setItalic(c.numberPending);
    label->setFont(f);
    setInk(label, c.numberPending ? theme::palette().grey : greyInk());
    label->setText(QStringLiteral("Nomor: ") + c.number);
    // The label is used again for later letters, so a final number has to clear the note as well
    // as the slant and the pale ink.
    const QString note = c.numberPending
        ? QStringLiteral("Contoh nomor. Nomor surat diberikan saat surat dicetak atau disimpan sebagai PDF.")
        : QString();
    label->setToolTip(note);
    label->setAccessibleDescription(note);
}

// The letterhead's closing rules across the sheet, a thick one over a thin
// one, painted by one widget.
class DoubleRule : public QWidget
{
public:
    static constexpr int kThick = 3;
    static constexpr int kGap = 2;
    static constexpr int kThin = 1;
    DoubleRule() { setFixedHeight(kThick + kGap + kThin); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width(), kThick, Qt::black);
        // The thin rule starts at 3 + 2 = 5 and fills the last row of the fixed height of 6.
        p.fillRect(0, kThick + kGap, width(), kThin, Qt::black);
    }
};

// A hidden label takes no room in its layout, whereas a visible empty one would still hold a line
// open.
void setShown(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QString resourceFile(const QString &resourcePath)
{
    // Drops the 7 characters of "assets/", so "assets/images/logo_sekolah.png" is looked up as
    // "images/logo_sekolah.png" under the resource folder.
    const QString relative = resourcePath.startsWith(QLatin1String("assets/")) ? resourcePath.mid(7) : resourcePath;
    return QDir(resources::applicationResourceFolder()).filePath(relative);
}

} // namespace

// Gives code outside this unit the sheet's own size rounding, without letter spacing.
QFont letterPageFont(const QString &family, double px, bool bold)
{
    return letterFont(family, px, bold);
}

// ---------------------------------------------------------------------------

LetterLogo::LetterLogo(QWidget *parent) : QLabel(parent)
{
    // The size is fixed so that the letterhead's texts do not move when a picture arrives late.
    setFixedSize(kLogoSide, kLogoSide);
    setAlignment(Qt::AlignCenter);
}

// Decides between the built-in picture, embedded image data and a load that answers later.
// Repeating the same request does nothing, so a refresh of the letterhead does not start the load
// again.
void LetterLogo::setSource(const std::optional<QString> &source, const QString &resourcePath)
{
    if (m_started && source == m_source && resourcePath == m_resourcePath)
        return;
    // Without this flag, a first call with no source and an empty path could equal the initial
    // members and return before anything was shown.
    m_started = true;
    m_source = source;
    m_resourcePath = resourcePath;
    // Counted up before the branches, so that a switch to the built-in picture or to embedded data
    // also outdates a load still under way.
    const quint64 generation = ++m_generation;
    const QString value = source.value_or(QString()).trimmed();
    if (value.isEmpty()) {
        showBuiltIn();
        return;
    }
    // Long raw Base64 without the data: header is image data too.
    if (image_source::classify(value) == image_source::Source::Ignored && value.size() > 200) {
        // Keeps what follows the last comma; without a comma lastIndexOf gives -1 and the whole
        // text is used. Decoding stops at the first invalid character, so long text that is not
        // Base64 falls through to the built-in picture.
        const auto decoded = QByteArray::fromBase64Encoding(value.mid(value.lastIndexOf(QLatin1Char(',')) + 1).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        QImage image;
        if (decoded && image.loadFromData(decoded.decoded))
            showImage(image, Shown::Source);
        else
            showBuiltIn();
        return;
    }
    QPointer<LetterLogo> self(this);
    // The last source set wins; an older answer is dropped.
    QCoro::connect(image_source::load(value), this, [self, generation](std::optional<QImage> image) {
        // The pointer is tested first because the logo may be gone by then. If A is requested as 1
        // and B as 2, A's late answer carries 1, no longer matches and leaves B's picture in
        // place.
        if (!self || generation != self->m_generation)
            return;
        if (image && !image->isNull())
            self->showImage(*image, Shown::Source);
        else
            self->showBuiltIn();
    });
}

// Scaled to fit the box with its proportions kept: a picture of 108 by 54 becomes 54 by 27. The
// kind is stored before the signal, so a listener can already read it.
void LetterLogo::showImage(const QImage &image, Shown shown)
{
    m_shown = shown;
    setPixmap(QPixmap::fromImage(image.scaled(kLogoSide, kLogoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    Q_EMIT loaded();
}

void LetterLogo::showBuiltIn()
{
    // A built-in picture, or the icon in its place when there is none, is
    // made once, not on every visit.
    struct Made
    {
        QPixmap pixmap;
        Shown shown = Shown::Icon;
    };
    // One cache for all logos, keyed by the full path, so two logos with different built-in files
    // keep separate entries.
    static QHash<QString, Made> made;
    const QString path = resourceFile(m_resourcePath);
    const auto kept = made.constFind(path);
    if (kept != made.constEnd()) {
        m_shown = kept->shown;
        setPixmap(kept->pixmap);
        Q_EMIT loaded();
        return;
    }
    QImage image;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && image.loadFromData(file.readAll())) {
        showImage(image, Shown::BuiltIn);
        // Takes the pixmap back from the label, where showImage has just put it, so the cache
        // holds the scaled picture and not the file's full size.
        made.insert(path, {pixmap(), Shown::BuiltIn});
        return;
    }
    // The icon is kept under the path too, so a file that could not be read is not tried again
    // while the program runs.
    m_shown = Shown::Icon;
    setPixmap(icons::tinted(icons::standard(QStyle::SP_DirHomeIcon), theme::palette().violet).pixmap(46, 46));
    made.insert(path, {pixmap(), Shown::Icon});
    Q_EMIT loaded();
}

// ---------------------------------------------------------------------------

LetterPagePreview::LetterPagePreview(std::function<QWidget *()> editorCanvas, QWidget *parent)
    : QFrame(parent), m_makeEditorCanvas(std::move(editorCanvas))
{
    // The order of the steps below matters: the column has to exist before the bodies, and all
    // three body slots have to be in the list before showBody goes through it.
    setObjectName(QStringLiteral("letterPreview"));
    setAccessibleName(QStringLiteral("Lembar surat"));
    setFixedWidth(kSheetWidth);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // At least a page high, and never lower than its text: an explicit
    // minimum height would stand in for the layout's own.
    auto *sheet = new QHBoxLayout(this);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);
    // The spacer has no width and stands beside the column. A horizontal layout is as high as its
    // highest item, so this sets the lower bound while longer text can still push the sheet
    // further down.
    sheet->addSpacerItem(new QSpacerItem(0, kSheetMinHeight, QSizePolicy::Fixed, QSizePolicy::Fixed));
    auto *column = new QVBoxLayout;
    sheet->addLayout(column, 1);
    m_column = column;
    column->setContentsMargins(46, 38, 46, 38);
    column->setSpacing(0);
    column->addLayout(buildLetterhead());
    column->addSpacing(16);
    // Slot 0 is the plain letter, 1 the decree and 2 the editor canvas. The null slots are filled
    // by body() on demand, and these numbers are used throughout the class.
    m_bodies = {buildPreviewBody(), nullptr, nullptr};
    column->addWidget(m_bodies.constFirst());
    showBody(0);
    column->addSpacing(36);
    column->addLayout(buildSignature());
    // Takes up the height left on a short letter, which keeps the signature right below the text.
    column->addStretch(1);
}

QSize LetterPagePreview::sizeHint() const
{
    // Measured at the sheet's own width: asked at a wider one (a large
    // window), the wrapped lines would come out fewer and the fields squeezed.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kSheetWidth)
                                                     : layout()->totalSizeHint().height();
    return {kSheetWidth, height};
}

QLayout *LetterPagePreview::buildLetterhead()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_regencyLogo = new LetterLogo;
    m_regencyLogo->setObjectName(QStringLiteral("regencyLogo"));
    m_regencyLogo->setAccessibleName(QStringLiteral("Logo kabupaten"));
    m_schoolLogo = new LetterLogo;
    m_schoolLogo->setObjectName(QStringLiteral("schoolLogo"));
    m_schoolLogo->setAccessibleName(QStringLiteral("Logo sekolah"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // The order here is the index used later: setLetterhead pairs entry i with its size, spacing
    // and text, and entries 3 and 4, the address and contact lines, are the grey ones.
    for (const char *name : {"kopLine1", "kopLine2", "kopName", "kopAddress", "kopContact"}) {
        auto *l = letterLabel(name, Qt::AlignHCenter | Qt::AlignTop);
        texts->addWidget(l);
        m_kop.append(l);
    }
    setInk(m_kop.at(3), greyInk());
    setInk(m_kop.at(4), greyInk());
    row->addWidget(m_regencyLogo, 0, Qt::AlignVCenter);
    // The texts take all width between the two logos, which have equal sides, so the centred lines
    // are also centred on the sheet.
    row->addLayout(texts, 1);
    row->addWidget(m_schoolLogo, 0, Qt::AlignVCenter);
    column->addLayout(row);
    column->addSpacing(6);
    column->addWidget(new DoubleRule);
    return column;
}

// The three arrays run parallel to m_kop and need an entry for each of its labels. A line added to
// the letterhead has to be added in all of them.
void LetterPagePreview::setLetterhead(const LetterheadContent &c, const QString &family)
{
    const double sizes[] = {10, 11, 13.5, 8, 7.5};
    const double spacing[] = {0.5, 0.5, 0.8, 0, 0};
    const QString texts[] = {c.line1, c.line2, c.name, c.address, c.contact};
    for (int i = 0; i < m_kop.size(); ++i) {
        QFont f = letterFont(family, sizes[i], i < 3, spacing[i]);
        if (i == 2)
            f.setWeight(QFont::Black);
        m_kop.at(i)->setFont(f);
        m_kop.at(i)->setText(texts[i]);
    }
    // The path names the picture to show when the content has no logo of its own or that logo
    // cannot be loaded.
    m_regencyLogo->setSource(c.regencyLogo, QStringLiteral("assets/images/logo_kabupaten.png"));
    m_schoolLogo->setSource(c.schoolLogo, QStringLiteral("assets/images/logo_sekolah.png"));
}

// Makes the labels of the plain letter once and keeps pointers to them; setBody fills them without
// rebuilding the layout.
QWidget *LetterPagePreview::buildPreviewBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("previewBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = letterLabel("previewTitle", Qt::AlignHCenter | Qt::AlignTop);
    m_number = letterLabel("previewNumber", Qt::AlignHCenter | Qt::AlignTop);
    setInk(m_number, greyInk());
    m_heading = letterLabel("previewHeading");
    column->addWidget(m_title);
    column->addWidget(m_number);
    column->addSpacing(16);
    column->addWidget(m_heading);

    // Its margins are set with its lines: without lines it takes no room.
    auto *identity = new QVBoxLayout;
    m_identityColumn = identity;
    identity->setSpacing(1);
    for (const char *name : {"identityLine1", "identityLine2", "identityLine3"}) {
        auto *l = letterLabel(name);
        identity->addWidget(l);
        m_identity.append(l);
    }
    column->addLayout(identity);

    m_opening = letterLabel("previewOpening");
    column->addWidget(m_opening);
    column->addSpacing(10);
    auto *details = new QGridLayout;
    details->setContentsMargins(24, 0, 0, 0);
    details->setHorizontalSpacing(0);
    details->setVerticalSpacing(2);
    // Fixed minimum widths for label and colon line the values up, although each row has labels of
    // its own.
    details->setColumnMinimumWidth(0, 110);
    details->setColumnMinimumWidth(1, 14);
    details->setColumnStretch(2, 1);
    for (int i = 0; i < 4; ++i) {
        auto *label = letterLabel("detailLabel");
        auto *colon = letterLabel("detailColon");
        colon->setText(QStringLiteral(":"));
        auto *value = letterLabel("detailValue");
        details->addWidget(label, i, 0);
        details->addWidget(colon, i, 1);
        details->addWidget(value, i, 2);
        // Label and colon alternate in one list, so row i has its label at 2 * i and its colon at
        // 2 * i + 1: row 2 uses entries 4 and 5. setBody depends on this order.
        m_detailLabels.append(label);
        m_detailLabels.append(colon);
        m_detailValues.append(value);
    }
    column->addLayout(details);
    column->addSpacing(12);
    m_closing = letterLabel("previewClosing");
    column->addWidget(m_closing);
    return body;
}

// Called through body() when a decree is first set. Its m_sk pointers and the decision labels are
// usable only after that.
QWidget *LetterPagePreview::buildDecreeBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("decreeBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_skTitle = letterLabel("decreeTitle", Qt::AlignHCenter | Qt::AlignTop);
    m_skNumber = letterLabel("decreeNumber", Qt::AlignHCenter | Qt::AlignTop);
    setInk(m_skNumber, greyInk());
    m_skSubject = letterLabel("decreeSubject", Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_skTitle);
    column->addWidget(m_skNumber);
    column->addSpacing(8);
    column->addWidget(m_skSubject);
    column->addSpacing(10);
    // Left empty here: the number of rows and of items in them depends on the content, so
    // fillDecreeRows builds them.
    m_skRows = new QVBoxLayout;
    m_skRows->setSpacing(6);
    column->addLayout(m_skRows);
    column->addSpacing(10);
    m_skDecide = letterLabel("decreeDecide", Qt::AlignHCenter | Qt::AlignTop);
    m_skDecide->setText(QStringLiteral("MEMUTUSKAN:"));
    column->addWidget(m_skDecide);
    column->addSpacing(6);
    auto *decisions = new QVBoxLayout;
    decisions->setContentsMargins(16, 0, 0, 0);
    decisions->setSpacing(4);
    // Five labels are made in advance, and setBody hides those that have no text.
    for (int i = 0; i < 5; ++i) {
        auto *l = letterLabel("decreeDecision", Qt::AlignJustify | Qt::AlignTop);
        decisions->addWidget(l);
        m_decisions.append(l);
    }
    column->addLayout(decisions);
    column->addSpacing(8);
    m_skClosing = letterLabel("decreeClosing", Qt::AlignJustify | Qt::AlignTop);
    column->addWidget(m_skClosing);
    return body;
}

// The row comes complete with texts and fonts, because rows are replaced as a whole when something
// changes. It has no parent until the caller adds it to a layout.
QWidget *LetterPagePreview::_buildKonsideransRow(const QString &label, const QStringList &items,
                                                 const QString &family)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("decreeRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto *name = letterLabel("decreeRowLabel");
    name->setText(label);
    name->setFont(letterFont(family, 9.5, true));
    // Together with the colon's 14 this starts the items at 109 in each row, however long the
    // label is.
    name->setFixedWidth(95);
    auto *colon = letterLabel("decreeRowColon");
    colon->setText(QStringLiteral(":"));
    colon->setFont(letterFont(family, 9.5, true));
    colon->setFixedWidth(14);
    auto *list = new QVBoxLayout;
    list->setSpacing(3);
    for (const QString &item : items) {
        auto *l = letterLabel("decreeRowItem", Qt::AlignJustify | Qt::AlignTop);
        l->setText(item);
        l->setFont(letterFont(family, 9.2));
        list->addWidget(l);
    }
    h->addWidget(name, 0, Qt::AlignTop);
    h->addWidget(colon, 0, Qt::AlignTop);
    h->addLayout(list, 1);
    return row;
}

void LetterPagePreview::fillDecreeRows(const LetterBodyContent &c, const QString &family)
{
    // The rows are fixed texts: rebuilt only when the font or a list changes.
    const QStringList key = QStringList{family} + c.considerations + QStringList{QString()} + c.legalBases
                            + QStringList{QString()} + c.observations;
    // The separators between the lists make an item that moves from one list to the next change
    // the key, though the sequence of texts stays the same. The key always has the family in it,
    // so it cannot equal an empty one and the first call builds the rows.
    if (key == m_skRowKey)
        return;
    m_skRowKey = key;
    // takeAt hands over the layout item, which does not own its widget, so the two are released
    // separately. The widget goes through deleteLater and is destroyed once control is back in the
    // event loop.
    while (QLayoutItem *item = m_skRows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const std::pair<QString, QStringList> rows[] = {
        {QStringLiteral("Menimbang"), c.considerations},
        {QStringLiteral("Mengingat"), c.legalBases},
        {QStringLiteral("Memperhatikan"), c.observations},
    };
    for (const auto &[label, items] : rows) {
        // An empty list gets no row at all, not a label with nothing beside it.
        if (!items.isEmpty())
            m_skRows->addWidget(_buildKonsideransRow(label, items, family));
    }
}

// Fills the plain letter each time and the decree only when the content is one, then leaves the
// right body on show. The chosen typography applies to the opening and closing of the plain
// letter; the other texts have fixed sizes in the same family.
void LetterPagePreview::setBody(const LetterBodyContent &c, const LetterTypography &t)
{
    const QString &family = t.fontFamily;
    QFont body = letterFont(family, t.fontSize, t.bold);
    body.setItalic(t.italic);
    body.setUnderline(t.underline);
    QFont title = letterFont(family, 12, true);
    title.setUnderline(true);

    if (c.decree) {
        // An open editor stays open: new content updates the bodies behind it without taking it
        // away.
        showBody(m_body == 2 ? 2 : 1);
        // Makes the decree body even while the editor is showing; otherwise the m_sk labels used
        // next would not exist. `this->` is needed because the local font named `body` hides the
        // method.
        this->body(1);
        m_skTitle->setFont(title);
        m_skTitle->setText(c.title.toUpper());
        showNumber(m_skNumber, c, family);
        m_skSubject->setFont(letterFont(family, 10, true));
        // An opening of nothing but spaces counts as empty and gives up its place.
        setShown(m_skSubject, c.opening.trimmed().isEmpty() ? QString() : c.opening);
        fillDecreeRows(c, family);
        m_skDecide->setFont(letterFont(family, 10.5, true));
        for (int i = 0; i < m_decisions.size(); ++i) {
            m_decisions.at(i)->setFont(letterFont(family, 9.5));
            // value() returns an empty string past the end of the list, which hides the labels
            // left over from a longer decree.
            setShown(m_decisions.at(i), c.decisions.value(i));
        }
        m_skClosing->setFont(letterFont(family, 9.5));
        setShown(m_skClosing, c.closing.trimmed().isEmpty() ? QString() : c.closing);
    } else {
        showBody(m_body == 2 ? 2 : 0);
    }
    // Remembered for setEditorMode, which has to know which body to return to.
    m_decree = c.decree;

    m_title->setFont(title);
    m_title->setText(c.title.toUpper());
    showNumber(m_number, c, family);
    m_heading->setFont(letterFont(family, 10.5));
    setShown(m_heading, c.heading);
    m_identityColumn->setContentsMargins(c.identity.isEmpty() ? QMargins() : QMargins(18, 4, 0, 8));
    for (int i = 0; i < m_identity.size(); ++i) {
        QLabel *l = m_identity.at(i);
        // Extra labels are hidden, so a letter with one identity line does not keep the second and
        // third of the letter before.
        if (i >= c.identity.size()) {
            l->hide();
            continue;
        }
        const IdentityLine &line = c.identity.at(i);
        // Each kind sets both font and ink, because the same label may have shown another kind
        // before and would keep its colour.
        switch (line.kind) {
        case IdentityLine::Kind::Strong:
            l->setFont(letterFont(family, 10.5, true));
            setInk(l, Qt::black);
            break;
        case IdentityLine::Kind::Secondary:
            l->setFont(letterFont(family, 10));
            setInk(l, greyInk());
            break;
        case IdentityLine::Kind::Achievement: {
            QFont f = letterFont(family, 9.5);
            f.setWeight(QFont::DemiBold);
            l->setFont(f);
            setInk(l, theme::palette().onAmberContainer);
            break;
        }
        }
        setShown(l, line.text);
    }
    m_opening->setFont(body);
    m_opening->setAlignment(t.align | Qt::AlignTop);
    m_opening->setText(c.opening);
    m_closing->setFont(body);
    m_closing->setAlignment(t.align | Qt::AlignTop);
    m_closing->setText(c.closing);
    for (int i = 0; i < m_detailValues.size(); ++i) {
        // Past the end of the list this is an empty pair, so texts from an earlier letter are
        // cleared. The labels stay in place.
        const auto detail = c.details.value(i);
        QLabel *label = m_detailLabels.at(2 * i);
        label->setFont(letterFont(family, 10));
        label->setText(detail.first);
        m_detailLabels.at(2 * i + 1)->setFont(letterFont(family, 10));
        // "Hari / Tanggal" and "Keperluan" stand out.
        m_detailValues.at(i)->setFont(letterFont(family, 10, i == 0 || i == 3));
        m_detailValues.at(i)->setText(detail.second);
    }
}

// Returns an empty stack and keeps the pointer; signerBlock puts its blocks in when they are first
// needed.
QLayout *LetterPagePreview::buildSignature()
{
    m_signatureStack = new QVBoxLayout;
    return m_signatureStack;
}

QWidget *LetterPagePreview::signerBlock(bool single)
{
    // One block shows at a time: each is made when first shown.
    if (QWidget *made = single ? m_single : m_double)
        return made;
    auto centredColumn = [](QList<QLabel *> &lines, const char *prefix, SuratQrCodeWidget *qr, int qrAfter,
                            const QList<int> &gaps, QWidget *parent) {
        auto *w = new QWidget(parent);
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        for (int i = 0; i < 4; ++i) {
            auto *l = letterLabel(prefix, Qt::AlignHCenter | Qt::AlignTop);
            // Replaces the shared name from letterLabel with a numbered one, such as
            // "leftSigner0".
            l->setObjectName(QString::fromLatin1(prefix) + QString::number(i));
            lines.append(l);
            v->addWidget(l);
            if (i == qrAfter) {
                // Both gaps are added even without a code: the right-hand column passes 50 and 0
                // to leave an empty space between title and name.
                v->addSpacing(gaps.at(0));
                if (qr)
                    v->addWidget(qr, 0, Qt::AlignHCenter);
                v->addSpacing(gaps.at(1));
            } else if (i == 2) {
                v->addSpacing(2);
            }
        }
        return w;
    };

    if (single) {
        m_single = new QWidget(this);
        m_single->setObjectName(QStringLiteral("oneSignerBlock"));
        // Stays hidden until setSignature has chosen it, so making a block does not bring it on
        // screen by itself.
        m_single->hide();
        m_singleQr = new SuratQrCodeWidget(QString(), 62);
        m_singleQr->setObjectName(QStringLiteral("singleSignerQr"));
        auto *singleRow = new QHBoxLayout(m_single);
        singleRow->setContentsMargins(0, 0, 0, 0);
        QWidget *singleColumn = centredColumn(m_singleLines, "singleSigner", m_singleQr, 1, {8, 8}, m_single);
        singleColumn->setFixedWidth(240);
        singleRow->addStretch(1);
        singleRow->addWidget(singleColumn, 0, Qt::AlignTop);
        // The one-signer block comes first.
        m_signatureStack->insertWidget(0, m_single);
        return m_single;
    }
    m_double = new QWidget(this);
    m_double->setObjectName(QStringLiteral("twoSignerBlock"));
    m_double->hide();
    m_doubleQr = new SuratQrCodeWidget(QString(), 54);
    m_doubleQr->setObjectName(QStringLiteral("doubleSignerQr"));
    auto *doubleRow = new QHBoxLayout(m_double);
    doubleRow->setContentsMargins(0, 0, 0, 0);
    QWidget *leftColumn = centredColumn(m_leftLines, "leftSigner", m_doubleQr, 1, {12, 8}, m_double);
    QWidget *rightColumn = centredColumn(m_rightLines, "rightSigner", nullptr, 1, {50, 0}, m_double);
    // The sheet's 620 less two margins of 46 leaves 528. Two columns of 230 take 460 of that, and
    // the stretch between them gets the remaining 68.
    leftColumn->setFixedWidth(230);
    rightColumn->setFixedWidth(230);
    doubleRow->addWidget(leftColumn, 0, Qt::AlignTop);
    doubleRow->addStretch(1);
    doubleRow->addWidget(rightColumn, 0, Qt::AlignTop);
    m_signatureStack->addWidget(m_double);
    return m_double;
}

void LetterPagePreview::setSignature(const SignatureContent &c, const QString &family)
{
    // Has to come before the filling below, since making the block is what creates its four labels
    // and its QR widget.
    signerBlock(c.singleSigner)->setVisible(true);
    // The other block is null if it was never needed, and it is not made just to be hidden.
    if (QWidget *other = c.singleSigner ? m_double : m_single)
        other->setVisible(false);
    QFont name = letterFont(family, 10, true);
    name.setUnderline(true);
    auto fill = [&](const QList<QLabel *> &lines, const QStringList &texts, const QColor &nipInk) {
        const QFont fonts[] = {letterFont(family, 10), letterFont(family, 10, true), name, letterFont(family, 9)};
        for (int i = 0; i < 4; ++i) {
            lines.at(i)->setFont(fonts[i]);
            lines.at(i)->setText(texts.at(i));
        }
        setInk(lines.at(3), nipInk);
    };
    if (c.singleSigner) {
        // With one signer the left signer's fields are used, and the title is put in capitals,
        // unlike in the two-signer block.
        fill(m_singleLines,
             {c.placeAndDate, c.leftTitle.toUpper(), c.leftName, QStringLiteral("NIP. ") + c.leftNip},
             theme::palette().onSurface);
        m_singleQr->setQrData(c.qrData);
    } else {
        fill(m_leftLines, {QStringLiteral("Mengetahui,"), c.leftTitle, c.leftName, QStringLiteral("NIP. ") + c.leftNip},
             Qt::black);
        // Without a number the line shows a fixed wording in place of a bare "NIP. ".
        const QString rightNip = c.rightNip.isEmpty() ? QStringLiteral("Staf Administrasi Resmi")
                                                      : QStringLiteral("NIP. ") + c.rightNip;
        fill(m_rightLines, {c.placeAndDate, c.rightTitle, c.rightName, rightNip}, greyInk());
        m_doubleQr->setQrData(c.qrData);
    }
}

// Leaving the editor goes back to the kind of body that the last setBody call chose.
void LetterPagePreview::setEditorMode(bool editing)
{
    showBody(editing ? 2 : (m_decree ? 1 : 0));
}

// Returns the body for a slot and makes it on first use. Slot 0 is filled in the constructor, so
// what is made here is the decree or, through the function given to the constructor, the editor
// canvas.
QWidget *LetterPagePreview::body(int index)
{
    if (QWidget *made = m_bodies.at(index))
        return made;
    QWidget *made = index == 1 ? buildDecreeBody() : m_makeEditorCanvas();
    m_bodies[index] = made;
    // Its place among the bodies is of no matter: one shows at a time.
    made->hide();
    // Inserted right after the plain letter and not appended, which would put it below the
    // signature. The layout makes the sheet its parent.
    m_column->insertWidget(m_column->indexOf(m_bodies.constFirst()) + 1, made);
    return made;
}

// The one place that sets which body is visible, keeping m_body and the widgets in step. Slots not
// made yet are passed over.
void LetterPagePreview::showBody(int index)
{
    m_body = index;
    body(index);
    for (int i = 0; i < m_bodies.size(); ++i) {
        if (QWidget *shown = m_bodies.at(i))
            shown->setVisible(i == index);
    }
}

QString LetterPagePreview::shownText() const
{
    QStringList parts;
    // In layout order: letterhead, the body on show, the signature on show.
    for (const QLabel *l : m_kop) {
        // isHidden tells whether a widget was hidden explicitly. isVisible would be false for
        // everything while the window itself is not on screen, and the text would come out empty.
        if (!l->isHidden() && !l->text().isEmpty())
            parts << l->text();
    }
    // Falls back to the two-signer block when the single one is missing or hidden. That pointer
    // may be null too, before a signature has been set, hence the test in the loop.
    const QWidget *roots[] = {m_bodies.at(m_body), m_single && !m_single->isHidden() ? m_single : m_double};
    for (const QWidget *root : roots) {
        if (!root)
            continue;
        for (const QLabel *l : root->findChildren<QLabel *>()) {
            bool shown = !l->isHidden();
            // A label can be unhidden inside a hidden container, so its parents up to the root are
            // checked as well. The root was already chosen as the one on show.
            for (const QWidget *w = l->parentWidget(); shown && w && w != root; w = w->parentWidget())
                shown = !w->isHidden();
            if (shown && !l->text().isEmpty())
                parts << l->text();
        }
    }
    return parts.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------

GrowingTextEdit::GrowingTextEdit(QTextDocument *document, QWidget *parent) : QPlainTextEdit(parent)
{
    // The document comes from the caller and needs a QPlainTextDocumentLayout, as QPlainTextEdit
    // requires. It is set before the connections below, which also listen to its layout.
    setDocument(document);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Two signals are needed: one reports edits, the other changes in the laid-out size, which can
    // also come from wrapping.
    connect(document, &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

// Above the limit the field stops growing and scrolls. A limit of 0 or less lifts it, and the
// scroll bar is then off because the field is as high as its text.
void GrowingTextEdit::setMaximumLines(int lines)
{
    m_maxLines = lines;
    setVerticalScrollBarPolicy(lines > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateGeometry();
}

void GrowingTextEdit::setAlignment(Qt::Alignment align)
{
    // The plain layout aligns every line by the document's text option; the
    // wrap mode in it stays as the field set it.
    QTextOption option = document()->defaultTextOption();
    // Skips the new layout that setting the option would cause when the alignment has not changed.
    if (option.alignment() == align)
        return;
    option.setAlignment(align);
    document()->setDefaultTextOption(option);
}

// The wrapped lines of the text at the current width: how many, and how
// high the first `limit` of them are (0: all).
std::pair<int, qreal> GrowingTextEdit::measureLines(int limit) const
{
    // The plain layout lays blocks out lazily and forgets the lines on every
    // width change; laying each out here gives the lines at the current width.
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
    // Stands in for the height of a line that has no layout to ask.
    const qreal oneLine = fontMetrics().lineSpacing();
    int lines = 0;
    qreal height = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        if (layout)
            layout->ensureBlockLayout(block);
        const QTextLayout *text = block.layout();
        const int count = text ? text->lineCount() : 0;
        // A block without laid-out lines still counts as one, so an empty paragraph keeps its
        // height.
        for (int i = 0; i < std::max(1, count); ++i) {
            ++lines;
            // Lines go on being counted past the limit and just their height is left out: five
            // lines with a limit of 3 give 5 and the height of the first three.
            if (limit <= 0 || lines <= limit)
                height += count > 0 ? text->lineAt(i).height() : oneLine;
        }
    }
    // With no visible block the field still keeps room for one line.
    if (lines == 0) {
        lines = 1;
        height = oneLine;
    }
    return {lines, height};
}

// Counts wrapped lines and not paragraphs, and ignores the maximum set for the height.
int GrowingTextEdit::wrappedLineCount() const
{
    return measureLines(0).first;
}

QSize GrowingTextEdit::sizeHint() const
{
    // The maximum number of lines takes effect here. For a text 34.2 high, a document margin of 4
    // and a chrome of 10, the result is 43 + 1 + 10 = 54.
    const qreal textHeight = measureLines(m_maxLines).second;
    // Frame, padding and margins as laid out; an estimate before the first layout.
    const int chrome = isVisible() && viewport()->height() > 0 ? height() - viewport()->height() : 2 * frameWidth() + 8;
    // One pixel more than the text and its margins, or the field counts its
    // last line as cut off and scrolls the first one away.
    const int height = int(std::ceil(textHeight + 2 * document()->documentMargin())) + 1 + chrome;
    return {QPlainTextEdit::sizeHint().width(), height};
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently, so the height has to be asked for again.
    updateGeometry();
}

void GrowingTextEdit::focusInEvent(QFocusEvent *event)
{
    // The base class takes the focus first, so listeners to the signal find the field already in
    // its focused state.
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focused();
}

} // namespace velto
