/*
 * Builds a modal form and hands the instruction, purpose, recipient and school to a callback,
 * which does the drafting. The constructor fills the fields with the starting values of
 * letter_draft and wires the signals; choosing a purpose may then replace the recipient and the
 * instruction. generate() calls the callback and accepts the dialog, while the close and cancel
 * buttons reject it without a call.
 */
#include "views/letters/ai_draft_dialog.h"

#include "services/letter_draft_rules.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

// The purpose and tone start at the first entries because a newly filled combo box shows its first
// entry without sending activated. first() needs both lists to be non-empty. The parameters are
// moved from here, so the body must use the members instead.
AiDraftDialog::AiDraftDialog(std::optional<SchoolModel> school, std::optional<QString> studentName, Generate generate,
                             QWidget *parent)
    : QDialog(parent), m_school(std::move(school)), m_studentName(std::move(studentName)),
      m_generate(std::move(generate)), m_purpose(letter_draft::purposes().first()), m_tone(letter_draft::tones().first())
{
    setObjectName(QStringLiteral("aiDraftDialog"));
    setWindowTitle(QStringLiteral("Draf AI: Asisten Penyusun Surat Resmi"));
    setAccessibleName(QStringLiteral("Draf AI: Asisten Penyusun Surat Resmi"));
    setModal(true);
    resize(600, 560);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // Lets the content follow the width of the dialog; otherwise it would stay at its own
    // preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // Made without a parent: the scroll area takes ownership in setWidget(), and the widgets
    // placed in the column become children of the content.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);

    auto *head = new QHBoxLayout;
    auto *spark = new QLabel(QStringLiteral("✦"));
    spark->setAlignment(Qt::AlignCenter);
    spark->setFixedSize(40, 40);
    theme::setRole(spark, theme::Role::spark);
    head->addWidget(spark);
    auto *titles = new QVBoxLayout;
    auto *title = labels::plain(QStringLiteral("Draf AI: Asisten Penyusun Surat Resmi"));
    labels::setSize(title, labels::Size::dialogTitle, labels::Weight::bold);
    titles->addWidget(title);
    auto *subtitle = form_fields::helperLabel(
        QStringLiteral("Penyusunan naskah dinas cerdas berstandar Kemendikbudristek & Kemenag"));
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    // The stretch gives the titles all spare width, which pushes the close button to the right
    // edge.
    head->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("aiDraftClose"));
    close->setText(QStringLiteral("✕"));
    close->setAccessibleName(QStringLiteral("Tutup Draf AI"));
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    m_purposeBox = new QComboBox;
    m_purposeBox->setObjectName(QStringLiteral("aiPurposeBox"));
    m_purposeBox->addItems(letter_draft::purposes());
    m_recipient = form_fields::lineEdit(QString());
    m_recipient->setObjectName(QStringLiteral("aiRecipientField"));
    m_recipient->setText(letter_draft::initialRecipient(m_studentName));
    m_toneBox = new QComboBox;
    m_toneBox->setObjectName(QStringLiteral("aiToneBox"));
    m_toneBox->addItems(letter_draft::tones());
    m_instruction = new QPlainTextEdit;
    m_instruction->setObjectName(QStringLiteral("aiInstructionField"));
    m_instruction->setPlaceholderText(QStringLiteral("Tuliskan hari, tanggal, waktu, tempat, atau instruksi khusus..."));
    m_instruction->setPlainText(letter_draft::initialInstruction());
    // Tab moves on to the next control instead of being typed into the text, so the form can be
    // walked through by keyboard.
    m_instruction->setTabChangesFocus(true);
    // Room for three lines of text plus 16 pixels: a line spacing of 17 gives a height of 67.
    m_instruction->setFixedHeight(m_instruction->fontMetrics().lineSpacing() * 3 + 16);
    const struct {
        QString label;
        QWidget *field;
    } rows[] = {{QStringLiteral("Jenis / Perihal Surat:"), m_purposeBox},
                {QStringLiteral("Tujuan / Penerima Surat:"), m_recipient},
                {QStringLiteral("Gaya Bahasa & Karakter Naskah:"), m_toneBox},
                {QStringLiteral("Poin-Poin Penting & Instruksi Tambahan:"), m_instruction}};
    for (const auto &r : rows) {
        // A label with a buddy reads "&" as a shortcut mark: doubled, it shows.
        auto *label = form_fields::fieldLabel(QString(r.label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        label->setObjectName(QStringLiteral("aiFieldLabel"));
        label->setBuddy(r.field);
        // The accessible name comes from the untouched label, so it has a single "&" and only
        // loses the colon. The QString copy is needed because remove() changes the string in place
        // and the row is const.
        r.field->setAccessibleName(QString(r.label).remove(QLatin1Char(':')));
        column->addWidget(label);
        column->addWidget(r.field);
    }
    // Takes up spare height, so the fields stay together at the top and the buttons at the bottom.
    column->addStretch(1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"));
    cancel->setObjectName(QStringLiteral("aiCancel"));
    cancel->setAccessibleName(QStringLiteral("Batal"));
    theme::setRole(cancel, theme::Role::text);
    m_generateButton = new BusyButton(QStringLiteral("Buat Draf AI Otomatis"),
                                      icons::tinted(icons::standard(QStyle::SP_DialogApplyButton), Qt::white));
    m_generateButton->setObjectName(QStringLiteral("aiGenerate"));
    m_generateButton->setAccessibleName(QStringLiteral("Buat Draf AI Otomatis"));
    m_generateButton->setBusyText(QStringLiteral("Menyusun Draf..."));
    theme::setRole(m_generateButton, theme::Role::violet);
    actions->addWidget(cancel);
    actions->addWidget(m_generateButton);
    column->addLayout(actions);
    // QScrollArea expects the widget's layout to be in place before this call, so it comes after
    // the form is built.
    scroll->setWidget(content);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated is sent for a choice by the user, not for a change made in code. It also comes
    // when the same entry is picked again, which fills the fields anew.
    connect(m_purposeBox, &QComboBox::activated, this, &AiDraftDialog::choosePurpose);
    connect(m_toneBox, &QComboBox::activated, this, [this](int i) { m_tone = m_toneBox->itemText(i); });
    connect(m_generateButton, &QPushButton::clicked, this, &AiDraftDialog::generate);
}

void AiDraftDialog::choosePurpose(int index)
{
    m_purpose = m_purposeBox->itemText(index);
    // Each part of the fill is optional: one that is present overwrites what the user typed, one
    // that is absent leaves the field alone.
    const auto fill = letter_draft::fillForPurpose(m_purpose, m_studentName);
    if (fill.recipient)
        m_recipient->setText(*fill.recipient);
    if (fill.instruction)
        m_instruction->setPlainText(*fill.instruction);
}

void AiDraftDialog::generate()
{
    // The button stays busy because the dialog closes at the end of this method. Recipient and
    // instruction are read from the fields at this moment, so edits made after choosing a purpose
    // count.
    m_generateButton->setBusy(true);
    // Calling an empty std::function would throw; without a callback the dialog is just accepted.
    // The callback runs to its return before accept(), while the dialog is still open.
    if (m_generate)
        m_generate(m_instruction->toPlainText(), m_purpose, m_recipient->text(), m_school);
    accept();
}

} // namespace velto
