/*
 * Builds the editing strip and then redraws it from the State that the owner passes to refresh. A
 * click or a choice changes nothing in the letter here: it goes out as a signal, and a following
 * refresh brings the controls in line with the outcome, including the checked state that Qt flips
 * on a click. The first row is made in the constructor, while the variable row waits for the first
 * refresh in editing mode. Its chips are made again when the tag list differs from the one last
 * shown.
 */
#include "views/letters/word_ribbon_toolbar.h"

#include "views/letters/wrapping_row_layout.h"
#include "widgets/chip.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedSize(1, 24);
    return line;
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// A family missing here can still be shown, since refresh adds it to the box.
const QStringList &WordRibbonToolbar::fontFamilies()
{
    static const QStringList list{QStringLiteral("Times New Roman"), QStringLiteral("Arial"), QStringLiteral("Georgia"),
                                  QStringLiteral("Segoe UI"), QStringLiteral("Courier New")};
    return list;
}

const QList<int> &WordRibbonToolbar::fontSizes()
{
    static const QList<int> list{9, 10, 11, 12, 14, 16};
    return list;
}

// These texts serve as both label and key: variableGroupChosen sends the chosen text, and refresh
// looks up State::variableGroup by it. Changing a spelling here therefore changes what the owner
// receives.
const QStringList &WordRibbonToolbar::variableGroups()
{
    static const QStringList list{QStringLiteral("Semua"),          QStringLiteral("Siswa"),
                                  QStringLiteral("Orang Tua"),      QStringLiteral("Kelas & Akademik"),
                                  QStringLiteral("Prestasi"),       QStringLiteral("Sekolah"),
                                  QStringLiteral("Pejabat & Guru"), QStringLiteral("Kegiatan & Acara"),
                                  QStringLiteral("Surat & SK")};
    return list;
}

// A glyph alone says little to a screen reader, so the tooltip text is also the accessible name.
// Being checkable, the button flips on a click before its signal goes out; refresh then sets it
// from the state.
QToolButton *WordRibbonToolbar::toggle(const QString &glyph, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setMinimumSize(28, 28);
    theme::setRole(button, theme::Role::toggle);
    return button;
}

// Creates the first row and wires its signals, but leaves the size box empty and the buttons
// unchecked: refresh has to run once before the strip shows a real state.
WordRibbonToolbar::WordRibbonToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wordRibbonToolbar"));
    setAccessibleName(QStringLiteral("Bilah alat editor surat"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(6);

    // Built in place: a finished row moved under the toolbar is styled again.
    // Wraps at narrow widths instead of pushing the window wider.
    auto *firstRow = new QWidget(this);
    firstRow->setObjectName(QStringLiteral("toolbarFirstRow"));
    auto *first = new WrappingRowLayout(firstRow, 6);
    auto *segments = new QFrame(firstRow);
    segments->setObjectName(QStringLiteral("modeSwitch"));
    theme::setRole(segments, theme::Role::segmentBar);
    auto *seg = new QHBoxLayout(segments);
    seg->setContentsMargins(3, 3, 3, 3);
    seg->setSpacing(2);
    m_preview = new QPushButton(icons::standard(QStyle::SP_FileDialogContentsView), QStringLiteral("Pratinjau Cetak"),
                                segments);
    m_preview->setObjectName(QStringLiteral("modePreview"));
    m_editor = new QPushButton(icons::standard(QStyle::SP_FileDialogDetailedView), QStringLiteral("Editor Word"), segments);
    m_editor->setObjectName(QStringLiteral("modeEditor"));
    // No button group ties the two together. They stay opposite because refresh sets both from the
    // one isEditorMode flag.
    for (QPushButton *b : {m_preview, m_editor}) {
        b->setCheckable(true);
        b->setAccessibleName(b->text());
        theme::setRole(b, theme::Role::modeTab);
        seg->addWidget(b);
    }
    first->addWidget(segments);
    first->addWidget(divider(firstRow));

    m_font = new QComboBox(firstRow);
    m_font->setObjectName(QStringLiteral("fontFamilyBox"));
    m_font->setAccessibleName(QStringLiteral("Jenis huruf"));
    for (int i = 0; i < fontFamilies().size(); ++i) {
        m_font->addItem(fontFamilies().at(i));
        m_font->setItemData(i, QFont(fontFamilies().at(i)), Qt::FontRole);
    }
    first->addWidget(m_font);
    m_size = new QComboBox(firstRow);
    m_size->setObjectName(QStringLiteral("fontSizeBox"));
    m_size->setAccessibleName(QStringLiteral("Ukuran huruf"));
    first->addWidget(m_size);

    m_bold = toggle(QStringLiteral("B"), QStringLiteral("Tebal (Bold)"), firstRow);
    m_bold->setObjectName(QStringLiteral("boldToggle"));
    QFont bf = m_bold->font();
    bf.setBold(true);
    m_bold->setFont(bf);
    m_italic = toggle(QStringLiteral("I"), QStringLiteral("Miring (Italic)"), firstRow);
    m_italic->setObjectName(QStringLiteral("italicToggle"));
    QFont itf = m_italic->font();
    itf.setItalic(true);
    m_italic->setFont(itf);
    m_underline = toggle(QStringLiteral("U"), QStringLiteral("Garis Bawah (Underline)"), firstRow);
    m_underline->setObjectName(QStringLiteral("underlineToggle"));
    QFont uf = m_underline->font();
    uf.setUnderline(true);
    m_underline->setFont(uf);
    m_left = toggle(QStringLiteral("≡◂"), QStringLiteral("Rata Kiri"), firstRow);
    m_left->setObjectName(QStringLiteral("alignLeft"));
    m_center = toggle(QStringLiteral("≡"), QStringLiteral("Rata Tengah"), firstRow);
    m_center->setObjectName(QStringLiteral("alignCenter"));
    m_justify = toggle(QStringLiteral("☰"), QStringLiteral("Rata Kiri-Kanan (Justify)"), firstRow);
    m_justify->setObjectName(QStringLiteral("alignJustify"));
    for (QToolButton *b : {m_bold, m_italic, m_underline})
        first->addWidget(b);
    first->addWidget(divider(firstRow));
    for (QToolButton *b : {m_left, m_center, m_justify})
        first->addWidget(b);
    first->addWidget(divider(firstRow));

    m_save = new QPushButton(icons::tinted(icons::standard(QStyle::SP_DialogSaveButton), Qt::white),
                             QStringLiteral("Simpan Template"), firstRow);
    m_save->setObjectName(QStringLiteral("saveTemplateButton"));
    m_save->setAccessibleName(m_save->text());
    theme::setRole(m_save, theme::Role::success);
    m_reset = new QPushButton(icons::standard(QStyle::SP_BrowserReload), QStringLiteral("Reset"), firstRow);
    m_reset->setObjectName(QStringLiteral("resetTemplateButton"));
    m_reset->setAccessibleName(QStringLiteral("Reset template"));
    theme::setRole(m_reset, theme::Role::outlined);
    first->addWidget(m_save);
    first->addWidget(m_reset);
    column->addWidget(firstRow);

    // The variable row shows only while editing: made when editing is first chosen.
    m_column = column;

    // clicked is not sent by setChecked, and activated is likewise not sent by setCurrentIndex.
    // That is why refresh can update these controls without its own changes coming back as
    // choices.
    connect(m_preview, &QPushButton::clicked, this, [this] { Q_EMIT editorModeChosen(false); });
    connect(m_editor, &QPushButton::clicked, this, [this] { Q_EMIT editorModeChosen(true); });
    connect(m_font, &QComboBox::activated, this, [this](int i) { Q_EMIT fontFamilyChosen(m_font->itemText(i)); });
    // The size is read from the item's data, not its label, so the unit and the rounding of the
    // text do not matter.
    connect(m_size, &QComboBox::activated, this,
            [this](int i) { Q_EMIT fontSizeChosen(m_size->itemData(i).toDouble()); });
    connect(m_bold, &QToolButton::clicked, this, [this] { Q_EMIT boldToggled(); });
    connect(m_italic, &QToolButton::clicked, this, [this] { Q_EMIT italicToggled(); });
    connect(m_underline, &QToolButton::clicked, this, [this] { Q_EMIT underlineToggled(); });
    connect(m_left, &QToolButton::clicked, this, [this] { Q_EMIT alignmentChosen(Qt::AlignLeft); });
    connect(m_center, &QToolButton::clicked, this, [this] { Q_EMIT alignmentChosen(Qt::AlignHCenter); });
    connect(m_justify, &QToolButton::clicked, this, [this] { Q_EMIT alignmentChosen(Qt::AlignJustify); });
    connect(m_save, &QPushButton::clicked, this, [this] { Q_EMIT saveRequested(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { Q_EMIT resetRequested(); });
}

// Called by refresh when editing is first shown, while m_secondRow is still null. It needs
// m_column and m_reset from the constructor. The chip area starts empty, and rebuildChips fills it
// afterwards.
void WordRibbonToolbar::buildVariableRow()
{
    m_secondRow = new QWidget(this);
    m_secondRow->setObjectName(QStringLiteral("variableRow"));
    auto *second = new QHBoxLayout(m_secondRow);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(6);
    auto *groupLabel = labels::plain(QStringLiteral("Kategori:"), m_secondRow);
    m_group = new QComboBox(m_secondRow);
    m_group->setObjectName(QStringLiteral("variableGroupBox"));
    m_group->addItems(variableGroups());
    groupLabel->setBuddy(m_group);
    m_group->setAccessibleName(QStringLiteral("Kategori variabel"));
    second->addWidget(groupLabel);
    second->addWidget(m_group);
    second->addWidget(labels::plain(QStringLiteral("Sisipkan Variabel: "), m_secondRow));
    m_chipScroll = new QScrollArea(m_secondRow);
    m_chipScroll->setObjectName(QStringLiteral("variableChips"));
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner row grow to the width of the view; when the chips need more, the horizontal
    // bar appears. The vertical one can stay off because rebuildChips fixes the height to fit the
    // row.
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_chipScroll->setFocusPolicy(Qt::NoFocus);
    second->addWidget(m_chipScroll, 1);
    m_column->addWidget(m_secondRow);
    // Made late, its drop-down would come last in the Tab order.
    QWidget::setTabOrder(m_reset, m_group);
    connect(m_group, &QComboBox::activated, this, [this](int i) { Q_EMIT variableGroupChosen(m_group->itemText(i)); });
}

// Brings the controls in line with s without sending the toolbar's own signals, so an update does
// not loop back to the owner. It expects a complete State, since a member left at its default is
// shown as that default.
void WordRibbonToolbar::refresh(const State &s)
{
    m_state = s;
    const auto &pal = theme::palette();
    m_preview->setChecked(!s.isEditorMode);
    m_editor->setChecked(s.isEditorMode);
    theme::setSelected(m_preview, !s.isEditorMode);
    theme::setSelected(m_editor, s.isEditorMode);
    // The colour is part of the icon, so both icons are made again here: white for the selected
    // tab, onSurfaceVariant for the other.
    m_preview->setIcon(icons::tinted(icons::standard(QStyle::SP_FileDialogContentsView),
                                     s.isEditorMode ? pal.onSurfaceVariant : QColor(Qt::white)));
    m_editor->setIcon(icons::tinted(icons::standard(QStyle::SP_FileDialogDetailedView),
                                    s.isEditorMode ? QColor(Qt::white) : pal.onSurfaceVariant));

    {
        const QSignalBlocker block(m_font);
        int i = m_font->findText(s.fontFamily);
        // A family outside the list is appended and stays in the box. findText compares exactly,
        // so a name that differs in case counts as a new one. The added entry has no font role and
        // is drawn in the box's own font.
        if (i < 0) {
            m_font->addItem(s.fontFamily);
            i = m_font->count() - 1;
        }
        m_font->setCurrentIndex(i);
    }
    {
        // A stored size outside the list still shows, in its place.
        const QSignalBlocker block(m_size);
        QList<double> sizes;
        for (int v : fontSizes())
            sizes << v;
        // With 10.5 stored, the list becomes 9, 10, 10.5, 11, 12, 14, 16 and index 2 is selected.
        // The box is filled afresh on each refresh, so such an extra size goes away once the
        // letter uses a listed one.
        if (!sizes.contains(s.fontSize)) {
            sizes << s.fontSize;
            std::sort(sizes.begin(), sizes.end());
        }
        m_size->clear();
        for (double v : sizes)
            m_size->addItem(QString::number(v, 'g', 4) + QStringLiteral(" pt"), v);
        m_size->setCurrentIndex(int(sizes.indexOf(s.fontSize)));
    }
    // An alignment must match exactly to light its button: Qt::AlignRight, for example, leaves the
    // three alignment buttons off.
    const QList<QPair<QToolButton *, bool>> flags{{m_bold, s.isBold},
                                                  {m_italic, s.isItalic},
                                                  {m_underline, s.isUnderline},
                                                  {m_left, s.paragraphAlign == Qt::AlignLeft},
                                                  {m_center, s.paragraphAlign == Qt::AlignHCenter},
                                                  {m_justify, s.paragraphAlign == Qt::AlignJustify}};
    for (const auto &[button, value] : flags) {
        button->setChecked(value);
        theme::setSelected(button, value);
    }

    if (s.isEditorMode && !m_secondRow)
        buildVariableRow();
    if (!m_secondRow)
        return;
    // The row is hidden in preview rather than deleted, so its chips are kept. A tag change that
    // arrives in preview waits, because the comparison with m_shownTags below counts only in
    // editing mode.
    m_secondRow->setVisible(s.isEditorMode);
    {
        const QSignalBlocker block(m_group);
        const int g = m_group->findText(s.variableGroup);
        m_group->setCurrentIndex(g < 0 ? 0 : g);
    }
    // The chips show only while editing: made when that row shows.
    if (s.isEditorMode && s.tags != m_shownTags)
        rebuildChips(s.tags);
}

// Replaces the whole row of chips. Remembering the tags lets refresh skip this work while the
// list, including its order, stays the same.
void WordRibbonToolbar::rebuildChips(const QStringList &tags)
{
    m_shownTags = tags;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const QString &tag : tags) {
        // A widget from the factory is adopted by the row and deleted with it. What its click does
        // is up to the factory, since tagChosen is connected only for the chips made below.
        if (chipFactory) {
            layout->addWidget(chipFactory(tag));
            continue;
        }
        auto *chip = new Chip(tag);
        chip->setObjectName(QStringLiteral("variableChip"));
        chip->setAccessibleName(QStringLiteral("Sisipkan ") + tag);
        chip->setColor(theme::palette().violet);
        // A click leaves the caret in the field being edited; Tab still reaches it.
        chip->setFocusPolicy(Qt::TabFocus);
        // The tag is captured by copy, because the loop's reference does not outlive this call
        // while the connection does.
        connect(chip, &Chip::clicked, this, [this, tag] { Q_EMIT tagChosen(tag); });
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    // The scroll area deletes the row it held.
    m_chipRow = row;
    m_chipScroll->setWidget(row);
    // The height follows the new row: a size hint of 26 gives 40.
    m_chipScroll->setFixedHeight(row->sizeHint().height() + 14);
}

} // namespace velto
