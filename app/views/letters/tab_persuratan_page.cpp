// The letters tab's page: what the sheet shows (letterhead, the filled-in
// body by layout and target, the signature with its verification code) and
// the editing canvas over the raw texts.

#include "views/letters/tab_persuratan_view.h"

#include "providers/app_provider.h"
#include "services/letter_sample_values.h"
#include "views/letters/letter_page_view.h"
#include "widgets/form_fields.h"
#include "widgets/labels.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velto {

namespace {

// The field is built over the given document instead of a copy of its text, so what is typed lands
// in the document the rest of the view reads through controller(). The name must be plain Latin-1,
// as it is turned into the object name.
GrowingTextEdit *canvasField(QTextDocument *controller, const char *name, const QString &accessibleName)
{
    auto *edit = new GrowingTextEdit(controller);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessibleName);
    return edit;
}

} // namespace

// ---------------------------------------------------------------------------
// The page and the editing canvas

QWidget *TabPersuratanView::_buildWordEditorCanvas()
{
    // The canvas has no parent here. It is the return value of the maker that buildPage() gives to
    // LetterPagePreview, which takes it from there.
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("wordEditorCanvas"));
    auto *column = new QVBoxLayout(canvas);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *notice = new QLabel(QStringLiteral(
        "Mode Edit Template Word Aktif — Klik teks di bawah untuk mengedit isi surat secara bebas."));
    notice->setObjectName(QStringLiteral("editorNotice"));
    notice->setWordWrap(true);
    theme::setRole(notice, theme::Role::notice);
    theme::setTone(notice, theme::Tone::amber);
    column->addWidget(notice);
    column->addSpacing(14);

    // Remembers which sheet field had the focus last, as document and editor together, so the two
    // never point at different fields. The signers' fields do not pass through here: focusing one
    // leaves the last sheet field remembered.
    auto track = [this](GrowingTextEdit *edit) {
        QTextDocument *controller = edit->document();
        connect(edit, &GrowingTextEdit::focused, this, [this, edit, controller] {
            m_focusedController = controller;
            m_focusedEditor = edit;
        });
        return edit;
    };

    auto *title = track(canvasField(controller(Text::Title), "judulField", QStringLiteral("Judul Surat")));
    theme::setRole(title, theme::Role::sheetField);
    theme::setStyleFlag(title, "underlined", true);
    m_canvas.title = title;
    column->addWidget(title);
    auto *numberRow = new QHBoxLayout;
    auto *prefix = labels::plain(QStringLiteral("Nomor: "));
    prefix->setObjectName(QStringLiteral("numberPrefix"));
    auto *number = track(canvasField(controller(Text::Number), "nomorField", QStringLiteral("Nomor Surat")));
    // With a fixed width the stretches on both sides share the remaining room, which keeps prefix
    // and field together in the middle. A field free to grow would compete with them for it.
    number->setFixedWidth(300);
    theme::setRole(number, theme::Role::sheetField);
    theme::setTone(number, theme::Tone::secondary);
    theme::setTone(prefix, theme::Tone::secondary);
    m_canvas.number = number;
    m_canvas.numberPrefix = prefix;
    prefix->setBuddy(number);
    numberRow->addStretch(1);
    numberRow->addWidget(prefix);
    numberRow->addWidget(number);
    numberRow->addStretch(1);
    column->addLayout(numberRow);
    column->addSpacing(16);
    auto *heading = track(canvasField(controller(Text::Heading), "penerimaField", QStringLiteral("Penerima / Kepala Surat")));
    heading->setMaximumLines(2);
    theme::setRole(heading, theme::Role::sheetField);
    m_canvas.heading = heading;
    column->addWidget(heading);

    auto *identity = new QWidget;
    identity->setObjectName(QStringLiteral("editIdentity"));
    auto *identityColumn = new QVBoxLayout(identity);
    identityColumn->setContentsMargins(18, 4, 0, 0);
    identityColumn->setSpacing(1);
    // Three empty lines are made once; refreshPage() fills them and hides those it has no text
    // for. A fourth identity line would need a fourth label here. The list being non-empty is also
    // how refreshPage() knows that the canvas exists.
    for (int i = 0; i < 3; ++i) {
        auto *line = labels::plain();
        line->setObjectName(QStringLiteral("editIdentityLine"));
        line->setWordWrap(true);
        identityColumn->addWidget(line);
        m_editIdentity.append(line);
    }
    column->addWidget(identity);
    column->addSpacing(8);

    // Adds the caption and then its field at the end of the column, so the order of the calls is
    // the order on the page. It captures locals by reference and must not outlive this method.
    auto labelled = [&](const QString &caption, GrowingTextEdit *edit) {
        auto *label = form_fields::fieldLabel(caption);
        label->setBuddy(edit);
        column->addWidget(label);
        column->addWidget(edit);
    };
    m_canvas.opening = track(canvasField(controller(Text::Opening), "pembukaField", QStringLiteral("Paragraf Pembuka Surat")));
    labelled(QStringLiteral("Paragraf Pembuka Surat:"), m_canvas.opening);
    column->addSpacing(14);

    auto *details = new QFrame;
    details->setObjectName(QStringLiteral("editDetails"));
    theme::setRole(details, theme::Role::box);
    auto *grid = new QGridLayout(details);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 90);
    // The order is relied on elsewhere: styleEditorCanvas() makes rows 0 and 3 bold by their
    // position. A row inserted or moved here has to be followed there.
    const struct {
        const char *name;
        QString label;
        QTextDocument *controller;
    } rows[] = {
        {"hariTanggalField", QStringLiteral("Hari / Tanggal:"), controller(Text::HariTanggal)},
        {"waktuField", QStringLiteral("Waktu:"), controller(Text::Waktu)},
        {"tempatField", QStringLiteral("Tempat:"), controller(Text::Tempat)},
        {"keperluanField", QStringLiteral("Keperluan:"), controller(Text::Keperluan)},
    };
    int r = 0;
    for (const auto &row : rows) {
        auto *label = labels::plain(row.label);
        // The accessible name is the caption without its last character, the colon: "Waktu:"
        // becomes "Waktu". A caption added without a colon would lose a letter.
        auto *edit = track(canvasField(row.controller, row.name, row.label.chopped(1)));
        label->setBuddy(edit);
        label->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Label"));
        // Label and field are appended in the same pass, so one index finds both halves of a row
        // when they are styled.
        m_canvas.detailLabels.append(label);
        m_canvas.details.append(edit);
        grid->addWidget(label, r, 0, Qt::AlignTop);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    column->addWidget(details);
    column->addSpacing(14);
    m_canvas.closing = track(canvasField(controller(Text::Closing), "penutupField", QStringLiteral("Paragraf Penutup Surat")));
    labelled(QStringLiteral("Paragraf Penutup Surat:"), m_canvas.closing);
    return canvas;
}

void TabPersuratanView::styleEditorCanvas()
{
    // The title is set while the canvas is built, so a null one means editing was never chosen.
    // refreshPage() calls this on every pass, and until then there is nothing to style.
    if (!m_canvas.title)
        return;
    // A font is set only when it differs, because setting one makes the widget measure and lay out
    // its text again, and this runs at every refresh.
    auto style = [](QWidget *w, const QFont &font) {
        if (w && w->font() != font)
            w->setFont(font);
    };
    const LetterTypography &typed = m_draft.typography();
    const QString &fontFamily = typed.fontFamily;
    QFont title = letterPageFont(fontFamily, 12, true);
    title.setUnderline(true);
    style(m_canvas.title, title);
    m_canvas.title->setAlignment(Qt::AlignHCenter);
    style(m_canvas.numberPrefix, letterPageFont(fontFamily, 10));
    // The row "Nomor: " + field is centred; the number follows its prefix.
    style(m_canvas.number, letterPageFont(fontFamily, 10));
    m_canvas.number->setAlignment(Qt::AlignLeft);
    // Until the letter has its own number, the kind's example is only a placeholder.
    const QString example = m_draft.needsNumber() ? m_draft.text(Text::Number).trimmed() : QString();
    // Three cases. A letter that still needs a number and has example text shows that example; one
    // whose text is blank after trimming shows the note that the number is given at printing; a
    // letter that needs none gets an empty placeholder.
    m_canvas.number->setPlaceholderText(example.isEmpty() && m_draft.needsNumber()
                                            ? QStringLiteral("diberikan saat surat dicetak")
                                            : example);
    style(m_canvas.heading, letterPageFont(fontFamily, 10.5));

    // The opening and closing are the letter's body: the toolbar's size,
    // toggles and alignment act on them.
    QFont body = letterPageFont(fontFamily, typed.fontSize, typed.bold);
    body.setItalic(typed.italic);
    body.setUnderline(typed.underline);
    // Both paragraphs are made in the same call as the title, so the test at the top covers them
    // too.
    for (GrowingTextEdit *paragraph : {m_canvas.opening, m_canvas.closing}) {
        style(paragraph, body);
        paragraph->setAlignment(typed.align);
    }
    for (int i = 0; i < m_canvas.details.size(); ++i) {
        // "Hari / Tanggal" and "Keperluan" stand out, as on the page.
        style(m_canvas.details.at(i), letterPageFont(fontFamily, 10.5, i == 0 || i == 3));
        style(m_canvas.detailLabels.at(i), letterPageFont(fontFamily, 10.5));
    }
}

// Builds the scroll area, its background and the column with the page in it. The scroll area and
// the column are kept in members because buildSignerForm() adds to them later; the page's contents
// come from refreshPage().
QWidget *TabPersuratanView::buildPage()
{
    // Built in place: a finished tree moved under a parent is styled again.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("previewScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll = scroll;
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("letterPageBackground"));
    scroll->setWidget(host);
    theme::setPageGround(host);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    m_pageColumn = column;
    // The editing page and the signers' form are made when editing is first chosen.
    m_preview = new LetterPagePreview([this] { return _buildWordEditorCanvas(); }, host);
    column->addWidget(m_preview, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretch takes the spare height below the page. It stays the last item: the signers' form
    // is inserted before it, not appended.
    column->addStretch(1);
    return scroll;
}

// Runs once, from refreshPage(), when editing is first chosen. The preview must already be in
// editor mode, since the Tab order at the end looks for the canvas that mode brings.
void TabPersuratanView::buildSignerForm()
{
    // The signers are typed here; the sheet's signature block shows them.
    QWidget *host = m_pageScroll->widget();
    m_signerForm = new QFrame(host);
    m_signerForm->setObjectName(QStringLiteral("signerForm"));
    // Hidden before it enters the column, because a layout shows a new child that was not hidden
    // explicitly. refreshPage() decides when it is seen.
    m_signerForm->hide();
    theme::setRole(m_signerForm, theme::Role::card);
    m_signerForm->setFixedWidth(620);
    auto *grid = new QGridLayout(m_signerForm);
    grid->setContentsMargins(14, 10, 14, 12);
    // The first three entries belong to the left signer and the last three to the right one; the
    // grid positions below are worked out from that order.
    const struct {
        const char *name;
        QString label;
        QTextDocument *controller;
    } fields[] = {
        {"signerLeftTitleField", QStringLiteral("Jabatan Penandatangan 1"), controller(Text::SignerLeftTitle)},
        {"signerLeftNameField", QStringLiteral("Nama Penandatangan 1"), controller(Text::SignerLeftName)},
        {"signerLeftNipField", QStringLiteral("NIP Penandatangan 1"), controller(Text::SignerLeftNip)},
        {"signerRightTitleField", QStringLiteral("Jabatan Penandatangan 2"), controller(Text::SignerRightTitle)},
        {"signerRightNameField", QStringLiteral("Nama Penandatangan 2"), controller(Text::SignerRightName)},
        {"signerRightNipField", QStringLiteral("NIP Penandatangan 2"), controller(Text::SignerRightNip)},
    };
    QList<QWidget *> order;
    for (int i = 0; i < 6; ++i) {
        auto *label = form_fields::fieldLabel(fields[i].label);
        auto *edit = canvasField(fields[i].controller, fields[i].name, fields[i].label);
        label->setBuddy(edit);
        // Each signer takes a column, and each entry a label row with its field row beneath. For i
        // = 4, the right signer's name, i % 3 is 1 and i / 3 is 1: the label goes to row 2 and the
        // field to row 3, both in column 1.
        grid->addWidget(label, (i % 3) * 2, i / 3);
        grid->addWidget(edit, (i % 3) * 2 + 1, i / 3);
        order.append(edit);
    }
    // The position is looked up from the page, which puts the form right under it and above the
    // stretch.
    m_pageColumn->insertWidget(m_pageColumn->indexOf(m_preview) + 1, m_signerForm, 0, Qt::AlignHCenter);

    // Made late, the fields would come last in the window's Tab order: they
    // follow the page, the sheet's fields first, as they read.
    QWidget *previous = m_pageScroll;
    // If the canvas is not found in this view, the signers' fields alone are chained after the
    // scroll area.
    if (QWidget *canvas = findChild<QWidget *>(QStringLiteral("wordEditorCanvas"))) {
        QList<QWidget *> sheet;
        for (GrowingTextEdit *edit : canvas->findChildren<GrowingTextEdit *>())
            sheet.append(edit);
        order = sheet + order;
    }
    // setTabOrder() places one widget after another, so the chain has to be laid from front to
    // back, each link starting at the widget placed just before.
    for (QWidget *next : std::as_const(order)) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void TabPersuratanView::refreshPage()
{
    // While refreshes are held, the request is only noted. However many arrive, one flag stands
    // for them all, and whoever releases the hold has to act on it.
    if (m_refreshHeld > 0) {
        m_pageRefreshDue = true;
        return;
    }
    if (!m_preview)
        return;
    const bool editing = m_draft.isEditing();
    // Editor mode comes first because it brings the canvas into being, and buildSignerForm() needs
    // the canvas's fields for the Tab order. On later passes the form exists and this is skipped.
    if (editing && !m_signerForm) {
        m_preview->setEditorMode(true);
        buildSignerForm();
    }
    // One context serves letterhead, body and signature, so the parts of a page cannot show
    // different states of the data.
    const LetterContext context = letterContext();
    const auto &school = context.school;
    const LetterTypography &t = m_draft.typography();
    m_preview->setLetterhead(LetterDraft::letterhead(school), t.fontFamily);
    m_preview->setBody(m_draft.body(context), t);
    m_preview->setSignature(m_draft.signature(context), t.fontFamily);
    // Set on every pass, as this is also what turns the page back to the preview when editing
    // ends.
    m_preview->setEditorMode(editing);
    if (m_signerForm)
        m_signerForm->setVisible(editing);
    // Comes after the editor mode is set, so a canvas made in this very pass gets its fonts at
    // once.
    styleEditorCanvas();

    // The editing canvas names the person the letter is about, unfilled.
    // Only the editing canvas shows it: no second pass over the body before then.
    const QStringList identity = m_editIdentity.isEmpty() ? QStringList() : m_draft.editingIdentity(context);
    // value(i) gives an empty string past the end of the list, so with two identity lines the
    // third label is emptied and hidden instead of keeping the text of an earlier letter.
    for (int i = 0; i < m_editIdentity.size(); ++i) {
        m_editIdentity.at(i)->setText(identity.value(i));
        m_editIdentity.at(i)->setVisible(i < identity.size());
        // The person's line in bold, the rest in the page's grey, as on the page.
        m_editIdentity.at(i)->setFont(letterPageFont(t.fontFamily, i == 0 ? 10.5 : 10, i == 0));
        theme::setTone(m_editIdentity.at(i), i == 0 ? theme::Tone::none : theme::Tone::secondary);
    }

    // Without a school record the sample school stands in whole. With one, code and phone fall
    // back separately: a school that has a code but no phone shows its own code beside the
    // sample's phone. The sample must have both values, as they are read without a test.
    const SchoolModel &shownSchool = school ? *school : sample_values::school();
    const QString code = shownSchool.schoolCode && !shownSchool.schoolCode->isEmpty()
        ? *shownSchool.schoolCode
        : *sample_values::school().schoolCode;
    const QString phone = shownSchool.phone && !shownSchool.phone->isEmpty() ? *shownSchool.phone
                                                                            : *sample_values::school().phone;
    // The names come straight from the draft's texts, the left signer as head and the right one as
    // clerk, so an edit in the signers' form shows here at the next page refresh.
    m_identity->setText(QStringLiteral("Kepala Sekolah: ") + m_draft.text(Text::SignerLeftName) + QStringLiteral("\nNIP: ")
                        + m_draft.text(Text::SignerLeftNip) + QStringLiteral("\nKaur / Petugas TU: ") + m_draft.text(Text::SignerRightName)
                        + QStringLiteral("\nKop: ") + shownSchool.name.toUpper() + QStringLiteral("\nNPSN: ") + code
                        + QStringLiteral(" | Telp: ") + phone);
}

} // namespace velto
