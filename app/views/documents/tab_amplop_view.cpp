#include "views/documents/tab_amplop_view.h"

#include "core/database/tables.h"

#include "core/support/async.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/letter_provider.h"
#include "providers/academic_provider.h"
#include "providers/student_provider.h"
#include "views/documents/amplop_preview.h"
#include "widgets/snackbar_host.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString kSticker = QStringLiteral("sticker_103");
const QString kEnvelope = QStringLiteral("11x23");
const QString kAllClasses = QStringLiteral("Semua Kelas");
const QString kDefaultRecipient = QStringLiteral("Bapak / Ibu Wali Murid");

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QLabel *noteLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    theme::setTone(label, theme::Tone::secondary);
    return label;
}

// Two-segment selectors: the chosen segment raised in the brand colour.
void segment(QPushButton *button)
{
    theme::setRole(button, theme::Role::segment);
    theme::setTone(button, theme::Tone::primary);
    theme::setStyleFlag(button, "compact", true);
    QObject::connect(button, &QPushButton::toggled, button,
                     [button](bool checked) { theme::setSelected(button, checked); });
}

QLineEdit *field(const QString &label, const QString &hint, const QString &name, QVBoxLayout *layout, QWidget *parent)
{
    auto *title = new QLabel(label, parent);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    theme::setRole(edit, theme::Role::field);
    title->setBuddy(edit);
    layout->addWidget(title);
    layout->addWidget(edit);
    return edit;
}

QString templateValue(const LetterModel &letter, const QString &key)
{
    if (!letter.templateData)
        return QString();
    const QJsonValue v = letter.templateData->value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return QString(); // lists, objects: nothing to address
}

} // namespace

TabAmplopView::TabAmplopView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_app(scope.get<AppProvider>()), m_letters(scope.get<LetterProvider>()),
      m_studentHolder(scope.get<StudentProvider>()), m_academic(scope.get<AcademicProvider>())
{
    setObjectName(QStringLiteral("tabAmplopView"));
    buildUi();
    initState();
    connect(&m_app, &AppProvider::changed, this, &TabAmplopView::refresh);
    connect(&m_letters, &LetterProvider::changed, this, &TabAmplopView::refresh);
    connect(&m_academic, &AcademicProvider::changed, this, [this] {
        refreshClasses();
        refresh();
    });
    refreshClasses();
    refresh();
}

bool TabAmplopView::stickerMode() const
{
    return m_app.envelopeMode() == kSticker;
}

void TabAmplopView::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("amplopScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *root = new QVBoxLayout(page);
    root->setContentsMargins(16, 12, 16, 16);
    root->setSpacing(12);

    // Header row.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    m_title = new QLabel(page);
    m_title->setObjectName(QStringLiteral("amplopTitle"));
    labels::setSize(m_title, labels::Size::pageTitle, labels::Weight::bold);
    m_title->setWordWrap(true);
    m_subtitle = noteLabel(page);
    m_subtitle->setObjectName(QStringLiteral("amplopSubtitle"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_save = new QPushButton(page);
    m_save->setObjectName(QStringLiteral("amplopSaveButton"));
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    theme::setRole(m_save, theme::Role::primary);
    m_print = new QPushButton(page);
    m_print->setObjectName(QStringLiteral("amplopPrintButton"));
    m_print->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    theme::setRole(m_print, theme::Role::success);
    connect(m_save, &QPushButton::clicked, this, &TabAmplopView::save);
    connect(m_print, &QPushButton::clicked, this, &TabAmplopView::print);
    header->addWidget(m_save, 0, Qt::AlignTop);
    header->addWidget(m_print, 0, Qt::AlignTop);
    root->addLayout(header);

    auto *body = new QHBoxLayout;
    body->setSpacing(16);
    root->addLayout(body, 1);

    // Settings panel.
    auto *panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("amplopSettingsPanel"));
    theme::setRole(panel, theme::Role::card);
    panel->setFixedWidth(380);
    auto *form = new QVBoxLayout(panel);
    form->setContentsMargins(14, 14, 14, 14);
    form->setSpacing(6);

    form->addWidget(sectionLabel(QStringLiteral("Pilih Format Dokumen"), panel));
    auto *formats = new QHBoxLayout;
    m_envelopeFormat = new QPushButton(QStringLiteral("Amplop 11x23"), panel);
    m_envelopeFormat->setObjectName(QStringLiteral("amplopFormatEnvelope"));
    m_stickerFormat = new QPushButton(QStringLiteral("Stiker T&&J 103"), panel);
    m_stickerFormat->setObjectName(QStringLiteral("amplopFormatSticker"));
    m_stickerFormat->setAccessibleName(QStringLiteral("Stiker T&J 103"));
    auto *formatGroup = new QButtonGroup(panel);
    for (QPushButton *b : {m_envelopeFormat, m_stickerFormat}) {
        b->setCheckable(true);
        segment(b);
        formatGroup->addButton(b);
        formats->addWidget(b);
    }
    formatGroup->setExclusive(true);
    connect(m_envelopeFormat, &QPushButton::clicked, this, [this] { m_app.setEnvelopeMode(kEnvelope); });
    connect(m_stickerFormat, &QPushButton::clicked, this, [this] { m_app.setEnvelopeMode(kSticker); });
    form->addLayout(formats);

    form->addSpacing(6);
    form->addWidget(sectionLabel(QStringLiteral("Target Ukuran Kertas"), panel));
    m_physical = new QRadioButton(panel);
    m_physical->setObjectName(QStringLiteral("amplopPaperPhysical"));
    m_physicalNote = noteLabel(panel);
    m_a4 = new QRadioButton(panel);
    m_a4->setObjectName(QStringLiteral("amplopPaperA4"));
    m_a4Note = noteLabel(panel);
    m_physical->setChecked(true);
    connect(m_a4, &QRadioButton::toggled, this, [this](bool on) {
        printOnA4 = on;
        refresh();
    });
    form->addWidget(m_physical);
    form->addWidget(m_physicalNote);
    form->addWidget(m_a4);
    form->addWidget(m_a4Note);

    // Sticker mode: where the labels come from.
    m_sourceBox = new QWidget(panel);
    auto *source = new QVBoxLayout(m_sourceBox);
    source->setContentsMargins(0, 6, 0, 0);
    source->addWidget(sectionLabel(QStringLiteral("Sumber Data Label"), m_sourceBox));
    auto *toggles = new QHBoxLayout;
    m_sourceForm = new QPushButton(QStringLiteral("Input Form (12 Label)"), m_sourceBox);
    m_sourceForm->setObjectName(QStringLiteral("amplopSourceForm"));
    m_sourceStudents = new QPushButton(QStringLiteral("Data Siswa / Rombel"), m_sourceBox);
    m_sourceStudents->setObjectName(QStringLiteral("amplopSourceStudents"));
    auto *sourceGroup = new QButtonGroup(m_sourceBox);
    for (QPushButton *b : {m_sourceForm, m_sourceStudents}) {
        b->setCheckable(true);
        segment(b);
        sourceGroup->addButton(b);
        toggles->addWidget(b);
    }
    m_sourceForm->setChecked(true);
    connect(m_sourceForm, &QPushButton::clicked, this, [this] {
        labelSource = QStringLiteral("form");
        refresh();
    });
    connect(m_sourceStudents, &QPushButton::clicked, this, [this] {
        labelSource = tables::students;
        refresh();
    });
    source->addLayout(toggles);
    m_classBox = new QWidget(m_sourceBox);
    auto *classLayout = new QVBoxLayout(m_classBox);
    classLayout->setContentsMargins(0, 4, 0, 0);
    auto *classLabel = new QLabel(QStringLiteral("Pilih Rombongan Belajar / Kelas"), m_classBox);
    m_classPicker = new QComboBox(m_classBox);
    m_classPicker->setObjectName(QStringLiteral("amplopClassPicker"));
    m_classPicker->setAccessibleName(classLabel->text());
    classLabel->setBuddy(m_classPicker);
    connect(m_classPicker, &QComboBox::activated, this, [this](int i) {
        labelClassName = m_classPicker->itemText(i);
        refresh();
    });
    classLayout->addWidget(classLabel);
    classLayout->addWidget(m_classPicker);
    source->addWidget(m_classBox);
    form->addWidget(m_sourceBox);

    // The recipient form.
    m_form = new QWidget(panel);
    auto *fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(0, 6, 0, 0);
    fields->setSpacing(4);
    auto *pickerLabel = new QLabel(QStringLiteral("Ambil Data dari Buku Agenda (Opsional)"), m_form);
    m_letterPicker = new QComboBox(m_form);
    m_letterPicker->setObjectName(QStringLiteral("amplopLetterPicker"));
    m_letterPicker->setAccessibleName(pickerLabel->text());
    m_letterPicker->setPlaceholderText(QStringLiteral("Pilih surat dari buku agenda..."));
    m_letterPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_letterPicker->setMinimumContentsLength(20);
    pickerLabel->setBuddy(m_letterPicker);
    connect(m_letterPicker, &QComboBox::activated, this, [this](int i) {
        const QString uuid = m_letterPicker->itemData(i).toString();
        if (uuid.isEmpty()) {
            selectedLetterUuid.reset(); // manual input: the fields stay as they are
            refreshPicker();
            return;
        }
        for (const LetterModel &l : m_letters.letters())
            if (l.uuid == uuid)
                return _applyLetter(l);
    });
    fields->addWidget(pickerLabel);
    fields->addWidget(m_letterPicker);
    recipientNameController = field(QStringLiteral("Nama Penerima"),
                                    QStringLiteral("Contoh: Bapak / Ibu Wali Murid / Nama Pejabat"),
                                    QStringLiteral("amplopNameField"), fields, m_form);
    institutionController = field(QStringLiteral("Instansi / Perusahaan / Kelas"),
                                  QStringLiteral("Contoh: Kelas VII A / Dinas Pendidikan"),
                                  QStringLiteral("amplopInstitutionField"), fields, m_form);
    addressController = field(QStringLiteral("Kota / Alamat Tujuan"), QStringLiteral("Contoh: di - Tempat / Bima"),
                              QStringLiteral("amplopAddressField"), fields, m_form);
    m_numberRow = new QWidget(m_form);
    auto *numberLayout = new QVBoxLayout(m_numberRow);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    numberLayout->setSpacing(4);
    letterNumberController = field(QStringLiteral("Nomor Surat Terkait (Opsional)"),
                                   QStringLiteral("Contoh: 421.1/002/SN3W/IX/2026"),
                                   QStringLiteral("amplopNumberField"), numberLayout, m_numberRow);
    fields->addWidget(m_numberRow);
    for (QLineEdit *e : {recipientNameController, institutionController, addressController, letterNumberController})
        connect(e, &QLineEdit::textChanged, this, &TabAmplopView::refreshPreview);
    form->addWidget(m_form);
    form->addStretch(1);
    body->addWidget(panel, 0, Qt::AlignTop);

    // Preview panel.
    auto *previewPanel = new QFrame(page);
    previewPanel->setObjectName(QStringLiteral("amplopPreviewPanel"));
    theme::setRole(previewPanel, theme::Role::card);
    auto *preview = new QVBoxLayout(previewPanel);
    preview->setContentsMargins(0, 0, 0, 12);
    auto *strip = new QFrame(previewPanel);
    strip->setObjectName(QStringLiteral("amplopPreviewStrip"));
    theme::setRole(strip, theme::Role::banner);
    auto *stripLayout = new QHBoxLayout(strip);
    m_previewTitle = new QLabel(strip);
    m_previewTitle->setObjectName(QStringLiteral("amplopPreviewTitle"));
    m_previewTitle->setWordWrap(true);
    m_previewBadge = new QLabel(strip);
    m_previewBadge->setObjectName(QStringLiteral("amplopPreviewBadge"));
    m_previewBadge->setTextFormat(Qt::PlainText);
    stripLayout->addWidget(m_previewTitle, 1);
    stripLayout->addWidget(m_previewBadge);
    preview->addWidget(strip);
    auto *previewBody = new QVBoxLayout;
    previewBody->setContentsMargins(12, 8, 12, 0);
    m_info = new QLabel(previewPanel);
    m_info->setObjectName(QStringLiteral("amplopInfoLine"));
    m_info->setWordWrap(true);
    m_info->setTextFormat(Qt::PlainText);
    previewBody->addWidget(m_info);
    m_preview = new AmplopPreview(previewPanel);
    previewBody->addWidget(m_preview);
    previewBody->addStretch(1);
    preview->addLayout(previewBody, 1);
    body->addWidget(previewPanel, 1, Qt::AlignTop);
}

void TabAmplopView::initState()
{
    const auto &letters = m_letters.letters();
    if (!letters.isEmpty()) {
        _applyLetter(m_letters.selectedLetter() ? *m_letters.selectedLetter() : letters.first());
        return;
    }
    recipientNameController->setText(kDefaultRecipient);
    institutionController->setText(QString());
    addressController->setText(QStringLiteral("di - Tempat"));
    letterNumberController->setText(QString());
}

void TabAmplopView::_applyLetter(const LetterModel &letter)
{
    selectedLetterUuid = letter.uuid;
    const QSignalBlocker b1(recipientNameController), b2(institutionController), b3(addressController),
        b4(letterNumberController);
    recipientNameController->setText(letter.recipient && !letter.recipient->isEmpty() ? *letter.recipient
                                                                                      : kDefaultRecipient);
    institutionController->setText(templateValue(letter, QStringLiteral("INSTANSI_PENERIMA")));
    const QString address = templateValue(letter, QStringLiteral("ALAMAT_PENERIMA"));
    addressController->setText(address.isEmpty() ? QStringLiteral("di - Tempat") : address);
    letterNumberController->setText(letter.referenceNumber.value_or(QString()));
    refreshPicker();
    refreshPreview();
}

QCoro::Task<> TabAmplopView::loadStudents()
{
    QPointer<TabAmplopView> self = this;
    // Active students who have not graduated; the class is chosen below.
    const QString everyClass = StudentProvider::allClasses;
    QList<StudentModel> students = co_await m_studentHolder.getAllStudentsForPrint(everyClass);
    if (!self)
        co_return;
    m_students = students;
    refresh();
}

void TabAmplopView::refreshClasses()
{
    const QSignalBlocker block(m_classPicker);
    m_classPicker->clear();
    m_classPicker->addItem(kAllClasses);
    // Every class of every school year, in the holder's order; repeated
    // names stay, one entry per class.
    for (const ClassModel &c : m_academic.classes())
        m_classPicker->addItem(c.name);
    const int i = m_classPicker->findText(labelClassName);
    m_classPicker->setCurrentIndex(std::max(0, i));
}

void TabAmplopView::refreshPicker()
{
    const QSignalBlocker block(m_letterPicker);
    m_letterPicker->clear();
    m_letterPicker->addItem(QStringLiteral("-- Input Manual / Bebas --"), QString());
    QSet<QString> seen;
    int current = -1;
    for (const LetterModel &l : m_letters.letters()) {
        if (l.uuid.isEmpty() || seen.contains(l.uuid))
            continue;
        seen.insert(l.uuid);
        m_letterPicker->addItem(l.subject + QStringLiteral(" (") + l.recipient.value_or(QStringLiteral("-"))
                                    + QLatin1Char(')'),
                                l.uuid);
        if (selectedLetterUuid && l.uuid == *selectedLetterUuid)
            current = m_letterPicker->count() - 1;
    }
    m_letterPicker->setCurrentIndex(current);
}

QList<AddressLabel> TabAmplopView::stickerLabels() const
{
    const auto &school = m_app.school();
    QList<AddressLabel> labels;
    if (labelSource == QLatin1String("students")) {
        const QString wanted = labelClassName.toLower();
        for (const StudentModel &s : m_students) {
            if (labelClassName != kAllClasses && s.className.toLower() != wanted)
                continue;
            labels << AddressLabel{QStringLiteral("Wali Murid: ") + s.name.trimmed(),
                                   !s.className.isEmpty() ? QStringLiteral("Kelas ") + s.className
                                                          : school ? school->name : QString(),
                                   QStringLiteral("di - Tempat")};
        }
        if (labels.isEmpty()) {
            const AddressLabel placeholder{QStringLiteral("BAPAK / IBU WALI MURID"),
                                           school ? school->name : QStringLiteral("SMP Negeri 3 Wanoru"),
                                           QStringLiteral("di - Tempat")};
            labels = QList<AddressLabel>(12, placeholder);
        }
        return labels;
    }
    const QString name = recipientNameController->text().trimmed();
    const QString address = addressController->text().trimmed();
    const AddressLabel fromForm{name.isEmpty() ? QStringLiteral("BAPAK / IBU WALI MURID") : name,
                                institutionController->text().trimmed(),
                                address.isEmpty() ? QStringLiteral("di - Tempat") : address};
    return QList<AddressLabel>(12, fromForm);
}

void TabAmplopView::refresh()
{
    const bool sticker = stickerMode();
    m_title->setText(sticker ? QStringLiteral("Pencetakan Lembar Label Stiker (Tom & Jerry No. 103)")
                             : QStringLiteral("Pencetakan Amplop Resmi Kabinet (Ukuran 11 x 23 cm)"));
    m_subtitle->setText(sticker ? QStringLiteral("Format Lembar Label Stiker T&J No. 103 (12 Label - 3 Kolom x 4 "
                                                 "Baris) ukuran per label 64 x 32 mm")
                                : QStringLiteral("Format Amplop Kabinet Standar Indonesia (110 x 230 mm / DL) dengan "
                                                 "Kop Dinas & Kotak Penerima Resmi"));
    m_save->setText(sticker ? QStringLiteral("Simpan PDF Stiker") : QStringLiteral("Simpan PDF Amplop"));
    m_print->setText(sticker ? QStringLiteral("Cetak Lembar Stiker") : QStringLiteral("Cetak Amplop (Printer)"));
    m_save->setAccessibleName(m_save->text());
    m_print->setAccessibleName(m_print->text());
    const bool hasSchool = m_app.school().has_value();
    m_save->setEnabled(hasSchool);
    m_print->setEnabled(hasSchool);
    m_envelopeFormat->setChecked(!sticker);
    m_stickerFormat->setChecked(sticker);

    m_physical->setText(sticker ? QStringLiteral("Lembar Stiker 103 Asli (165 x 210 mm)")
                                : QStringLiteral("Ukuran Amplop Fisik (110 x 230 mm)"));
    m_physicalNote->setText(sticker ? QStringLiteral("Ukuran lembar label stiker Tom & Jerry standar pabrik")
                                    : QStringLiteral("Langsung dimasukkan ke tray amplop printer"));
    m_a4->setText(QStringLiteral("Kertas Ukuran A4 (210 x 297 mm)"));
    m_a4Note->setText(sticker ? QStringLiteral("Dicetak pada lembar stiker kertas ukuran A4")
                              : QStringLiteral("Dengan garis panduan lipat / potong amplop"));
    for (QRadioButton *r : {m_physical, m_a4})
        r->setAccessibleName(r->text());

    const bool students = sticker && labelSource == QLatin1String("students");
    if (students && !m_studentsAsked) {
        m_studentsAsked = true;
        detach(loadStudents(), "[TabAmplopView] students");
    }
    m_sourceBox->setVisible(sticker);
    m_sourceForm->setChecked(!students);
    m_sourceStudents->setChecked(students);
    m_classBox->setVisible(students);
    m_form->setVisible(!students);
    m_numberRow->setVisible(!sticker);

    m_previewTitle->setText(sticker ? QStringLiteral("Live Visual Preview Lembar Stiker (T&J No. 103 - 12 Label)")
                                    : QStringLiteral("Live Visual Preview Amplop (Proporsi Fisik 11 x 23 cm)"));
    m_previewBadge->setText(sticker ? (students ? QStringLiteral("Mode: Data Siswa (") + labelClassName
                                                      + QLatin1Char(')')
                                                : QStringLiteral("Mode: Input Form (12 Label)"))
                                    : (printOnA4 ? QStringLiteral("Mode: Kertas A4 (Garis Lipat)")
                                                 : QStringLiteral("Mode: Ukuran Fisik Amplop 11x23")));
    refreshPicker();
    refreshPreview();
}

void TabAmplopView::refreshPreview()
{
    const bool sticker = stickerMode();
    const bool students = sticker && labelSource == QLatin1String("students");
    if (sticker) {
        const QList<AddressLabel> labels = stickerLabels();
        const int n = int(labels.size());
        m_info->setVisible(students);
        m_info->setText(QStringLiteral("Total %1 data siswa terpilih akan dicetak ke %2 lembar stiker Tom & Jerry No. "
                                       "103. Pratinjau di bawah menampilkan lembar ke-1 (12 label pertama).")
                            .arg(n)
                            .arg((n + 11) / 12));
        m_preview->showLabels(labels.mid(0, 12));
        return;
    }
    m_info->setVisible(false);
    const auto &school = m_app.school();
    auto orElse = [](const std::optional<QString> &v, const QString &fallback) {
        return v && !v->isEmpty() ? *v : fallback;
    };
    // The letterhead lines as the printed envelope has them: the fallback
    // only for a line the profile lacks; a line cleared in it stays empty.
    auto kopOr = [&school](const std::optional<QString> SchoolModel::*line, const QString &fallback) {
        return school ? ((*school).*line).value_or(fallback) : fallback;
    };
    AmplopPreview::Envelope e;
    e.letterhead << kopOr(&SchoolModel::kopLine1, QStringLiteral("PEMERINTAH DAERAH")).toUpper()
                 << kopOr(&SchoolModel::kopLine2, QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN")).toUpper()
                 << (school && !school->name.isEmpty() ? school->name : QStringLiteral("SMP NEGERI 3 WANORU")).toUpper()
                 << (school ? orElse(school->address, QStringLiteral("Jl. Pendidikan")) : QStringLiteral("Jl. Pendidikan"))
                        + QStringLiteral(" \u2022 Telp: ") + (school ? orElse(school->phone, QStringLiteral("-")) : QStringLiteral("-"))
                        + QStringLiteral(" \u2022 Email: ") + (school ? orElse(school->email, QStringLiteral("-")) : QStringLiteral("-"));
    // The preview shows the fields as typed (not trimmed).
    e.number = letterNumberController->text();
    e.name = recipientNameController->text().isEmpty() ? QStringLiteral("BAPAK / IBU WALI MURID")
                                                       : recipientNameController->text().toUpper();
    e.institution = institutionController->text();
    e.address = addressController->text().isEmpty() ? QStringLiteral("di - Tempat") : addressController->text();
    m_preview->showEnvelope(e);
}

void TabAmplopView::print()
{
    const auto &school = m_app.school();
    if (!school)
        return;
    QPointer<QWidget> screen = this;
    auto &service = DirectPrintService::instance();
    auto report = [](QPointer<QWidget> screen, QCoro::Task<PrintStatus> task) -> QCoro::Task<> {
        const Outcome outcome = co_await printOutcome(std::move(task));
        if (screen && !outcome.success)
            showSnackbar(screen, outcome.message, SnackbarKind::Failure);
    };
    if (stickerMode()) {
        detach(report(screen, service.printSticker103(stickerLabels(), printOnA4)), "[TabAmplopView] print");
        return;
    }
    const QString name = recipientNameController->text().trimmed();
    detach(report(screen, service.printEnvelope11x23(addressController->text().trimmed(),
                                                     name.isEmpty() ? kDefaultRecipient : name,
                                                     institutionController->text().trimmed(),
                                                     letterNumberController->text().trimmed(), *school, printOnA4)),
           "[TabAmplopView] print");
}

void TabAmplopView::save()
{
    const auto &school = m_app.school();
    if (!school)
        return;
    QPointer<QWidget> screen = this;
    auto &service = DirectPrintService::instance();
    auto report = [](QPointer<QWidget> screen, QCoro::Task<QString> task, QString done) -> QCoro::Task<> {
        const Outcome outcome = co_await saveOutcome(std::move(task));
        if (!screen)
            co_return;
        if (outcome.success)
            showSnackbar(screen, done + outcome.message, SnackbarKind::Success);
        else
            showSnackbar(screen, outcome.message, SnackbarKind::Failure);
    };
    if (stickerMode()) {
        QString className = labelClassName;
        className.replace(QLatin1Char(' '), QLatin1Char('_'));
        detach(report(screen,
                      service.saveSticker103Pdf(QStringLiteral("Label_Stiker_103_") + className, stickerLabels(),
                                                printOnA4),
                      QStringLiteral("PDF Lembar Stiker berhasil disimpan: ")),
               "[TabAmplopView] save");
        return;
    }
    const QString name = recipientNameController->text().trimmed();
    detach(report(screen,
                  service.saveEnvelope11x23Pdf(printOnA4, addressController->text().trimmed(),
                                               name.isEmpty() ? kDefaultRecipient : name,
                                               institutionController->text().trimmed(),
                                               letterNumberController->text().trimmed(), *school),
                  QStringLiteral("PDF Amplop berhasil disimpan: ")),
           "[TabAmplopView] save");
}

} // namespace velto
