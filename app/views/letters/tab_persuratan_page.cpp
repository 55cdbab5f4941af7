// The letters tab's page: what the sheet shows (letterhead, the filled-in
// body by layout and target, the signature with its verification code) and
// the editing canvas over the raw texts.

#include "views/letters/tab_persuratan_view.h"

#include "core/support/clock.h"
#include "core/support/qr_code.h"
#include "providers/app_provider.h"
#include "services/letter_kinds.h"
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

QString orSample(const std::optional<SchoolModel> &school, std::optional<QString> SchoolModel::*field)
{
    if (school && (*school).*field)
        return *((*school).*field);
    return sample_values::school().*field ? *(sample_values::school().*field) : QString();
}

GrowingTextEdit *canvasField(QTextDocument *controller, const char *name, const QString &accessibleName)
{
    auto *edit = new GrowingTextEdit(controller);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessibleName);
    return edit;
}

} // namespace

// ---------------------------------------------------------------------------
// What the sheet shows

LetterheadContent TabPersuratanView::letterheadContent(const std::optional<SchoolModel> &school) const
{
    const SchoolModel &sample = sample_values::school();
    LetterheadContent c;
    c.line1 = (school && school->kopLine1 ? *school->kopLine1 : *sample.kopLine1).toUpper();
    c.line2 = (school && school->kopLine2 ? *school->kopLine2 : QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN"))
                  .toUpper();
    c.name = (school ? school->name : sample.name).toUpper();
    if (school && school->address) {
        c.address = *school->address;
    } else {
        c.address = *sample.address + QStringLiteral(", Desa ") + *sample.village + QStringLiteral(", ")
                    + *sample.district + QStringLiteral(", ") + *sample.state;
    }
    c.contact = QStringLiteral("Telp: ") + orSample(school, &SchoolModel::phone) + QStringLiteral(" | Email: ")
                + orSample(school, &SchoolModel::email) + QStringLiteral(" | Website: ")
                + orSample(school, &SchoolModel::website);
    if (school) {
        c.regencyLogo = school->regencyLogoUrl;
        c.schoolLogo = school->logoUrl;
    }
    return c;
}

LetterBodyContent TabPersuratanView::_buildPreviewCanvas(const std::optional<SchoolModel> &school,
                                                         const AppProvider &app) const
{
    if (_activeLayout() == LetterLayoutType::sk)
        return _buildSkPreviewLayout(school, app);
    const LetterVariableSources sources = variableSources(school, app);
    auto fill = [&sources](const QTextDocument *controller) {
        return letter_interpolation::interpolate(text(controller), sources);
    };
    LetterBodyContent c;
    c.title = fill(_judulSuratCtrl);
    c.number = fill(_nomorSuratCtrl);
    if (!text(_penerimaHeadingCtrl).trimmed().isEmpty())
        c.heading = fill(_penerimaHeadingCtrl);

    const LetterLayoutType layout = _activeLayout();
    const LetterTargetType target = _activeTargetType();
    using Kind = IdentityLine::Kind;
    if (layout == LetterLayoutType::siswa && target == LetterTargetType::siswa) {
        const StudentModel &sample = sample_values::student();
        const StudentModel &s = selectedStudent ? *selectedStudent : sample;
        const QString kelas = !s.className.isEmpty() ? s.className : QStringLiteral("9A");
        // A chosen student's missing NIK reads "-", never the sample number.
        const QString nik = selectedStudent ? selectedStudent->nik.value_or(QStringLiteral("-")) : *sample.nik;
        c.identity.append({QStringLiteral("Nama Siswa : ") + s.name + QStringLiteral(" (") + kelas + QLatin1Char(')'),
                           Kind::Strong});
        c.identity.append({QStringLiteral("Status : Siswa Aktif Terdaftar (NIS: ") + s.nis + QStringLiteral(" / NISN: ")
                               + s.nisn + QStringLiteral(" / NIK: ") + nik + QLatin1Char(')'),
                           Kind::Secondary});
        if (selectedStudent && studentAchievement) {
            const QVariant rank = studentAchievement->value(QStringLiteral("rank"));
            c.identity.append({QStringLiteral("Prestasi : ")
                                   + studentAchievement->value(QStringLiteral("achievement_name")).toString()
                                   + QStringLiteral(" - Peringkat: ")
                                   + (rank.isNull() ? QStringLiteral("-") : rank.toString()),
                               Kind::Achievement});
        }
    } else if (layout == LetterLayoutType::tugas || target == LetterTargetType::guru) {
        const EmployeeModel &sample = sample_values::employee();
        const EmployeeModel &e = selectedEmployee ? *selectedEmployee : sample;
        c.identity.append({QStringLiteral("Nama Pegawai : ") + e.name, Kind::Strong});
        // The sample values stand in only while nobody is chosen.
        const QString none = selectedEmployee ? QStringLiteral("-") : QString();
        c.identity.append({QStringLiteral("NIP : ") + (!e.nip.isEmpty() ? e.nip : none.isEmpty() ? sample.nip : none)
                               + QStringLiteral(" | Jabatan: ")
                               + (!e.position.isEmpty() ? e.position
                                                        : none.isEmpty() ? QStringLiteral("Guru Mata Pelajaran") : none),
                           Kind::Secondary});
        if (selectedEmployee && !selectedEmployee->employmentType.isEmpty())
            c.identity.append({QStringLiteral("Status / Pangkat : ") + selectedEmployee->employmentType,
                               Kind::Secondary});
    } else if (target == LetterTargetType::umum && !text(_customGeneralRecipientCtrl).trimmed().isEmpty()) {
        c.identity.append({text(_customGeneralRecipientCtrl).trimmed(), Kind::Strong});
        const QString address = text(_customGeneralAddressCtrl).trimmed();
        if (!address.isEmpty())
            c.identity.append({address, Kind::Secondary});
    }

    c.opening = fill(_pembukaCtrl);
    c.details = {
        {QStringLiteral("Hari / Tanggal"), fill(_hariTanggalCtrl)},
        {QStringLiteral("Waktu"), fill(_waktuCtrl)},
        {QStringLiteral("Tempat"), fill(_tempatCtrl)},
        {QStringLiteral("Keperluan"), fill(_keperluanCtrl)},
    };
    c.closing = fill(_penutupCtrl);
    return c;
}

LetterBodyContent TabPersuratanView::_buildSkPreviewLayout(const std::optional<SchoolModel> &school,
                                                           const AppProvider &app) const
{
    const LetterVariableSources sources = variableSources(school, app);
    LetterBodyContent c;
    c.decree = true;
    c.title = letter_interpolation::interpolate(text(_judulSuratCtrl), sources);
    c.number = letter_interpolation::interpolate(text(_nomorSuratCtrl), sources);
    if (!text(_pembukaCtrl).trimmed().isEmpty())
        c.opening = letter_interpolation::interpolate(text(_pembukaCtrl), sources);
    // Every decree shows the same fixed parts, as they are; only the
    // decisions have their variables filled in.
    c.considerations = letter_kinds::decreeConsiderations();
    c.legalBases = letter_kinds::decreeLegalBases();
    c.observations = letter_kinds::decreeObservations();
    for (const QString &item : letter_kinds::decreeDecisions())
        c.decisions << letter_interpolation::interpolate(item, sources);
    if (!text(_penutupCtrl).trimmed().isEmpty())
        c.closing = letter_interpolation::interpolate(text(_penutupCtrl), sources);
    return c;
}

SignatureContent TabPersuratanView::signatureContent(const std::optional<SchoolModel> &school) const
{
    SignatureContent c;
    c.singleSigner = _isSingleSigner();
    c.placeAndDate = letter_interpolation::placeAndDate(school, Clock::today());
    c.leftTitle = text(_signerLeftTitleCtrl);
    c.leftName = text(_signerLeftNameCtrl);
    c.leftNip = text(_signerLeftNipCtrl);
    c.rightTitle = text(_signerRightTitleCtrl);
    c.rightName = text(_signerRightNameCtrl);
    c.rightNip = text(_signerRightNipCtrl);
    c.qrData = qr::verificationAddress(letter_interpolation::filledNumber(variableSources(school, m_app)));
    return c;
}

// ---------------------------------------------------------------------------
// The page and the editing canvas

QWidget *TabPersuratanView::_buildWordEditorCanvas()
{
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

    auto track = [this](GrowingTextEdit *edit) {
        QTextDocument *controller = edit->document();
        connect(edit, &GrowingTextEdit::focused, this, [this, edit, controller] {
            focusedController = controller;
            m_focusedEditor = edit;
        });
        return edit;
    };

    auto *title = track(canvasField(_judulSuratCtrl, "judulField", QStringLiteral("Judul Surat")));
    theme::setRole(title, theme::Role::sheetField);
    theme::setStyleFlag(title, "underlined", true);
    m_canvas.title = title;
    column->addWidget(title);
    auto *numberRow = new QHBoxLayout;
    auto *prefix = labels::plain(QStringLiteral("Nomor: "));
    prefix->setObjectName(QStringLiteral("numberPrefix"));
    auto *number = track(canvasField(_nomorSuratCtrl, "nomorField", QStringLiteral("Nomor Surat")));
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
    auto *heading = track(canvasField(_penerimaHeadingCtrl, "penerimaField", QStringLiteral("Penerima / Kepala Surat")));
    heading->setMaximumLines(2);
    theme::setRole(heading, theme::Role::sheetField);
    m_canvas.heading = heading;
    column->addWidget(heading);

    auto *identity = new QWidget;
    identity->setObjectName(QStringLiteral("editIdentity"));
    auto *identityColumn = new QVBoxLayout(identity);
    identityColumn->setContentsMargins(18, 4, 0, 0);
    identityColumn->setSpacing(1);
    for (int i = 0; i < 3; ++i) {
        auto *line = labels::plain();
        line->setObjectName(QStringLiteral("editIdentityLine"));
        line->setWordWrap(true);
        identityColumn->addWidget(line);
        m_editIdentity.append(line);
    }
    column->addWidget(identity);
    column->addSpacing(8);

    auto labelled = [&](const QString &caption, GrowingTextEdit *edit) {
        auto *label = form_fields::fieldLabel(caption);
        label->setBuddy(edit);
        column->addWidget(label);
        column->addWidget(edit);
    };
    m_canvas.opening = track(canvasField(_pembukaCtrl, "pembukaField", QStringLiteral("Paragraf Pembuka Surat")));
    labelled(QStringLiteral("Paragraf Pembuka Surat:"), m_canvas.opening);
    column->addSpacing(14);

    auto *details = new QFrame;
    details->setObjectName(QStringLiteral("editDetails"));
    theme::setRole(details, theme::Role::box);
    auto *grid = new QGridLayout(details);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 90);
    const struct {
        const char *name;
        QString label;
        QTextDocument *controller;
    } rows[] = {
        {"hariTanggalField", QStringLiteral("Hari / Tanggal:"), _hariTanggalCtrl},
        {"waktuField", QStringLiteral("Waktu:"), _waktuCtrl},
        {"tempatField", QStringLiteral("Tempat:"), _tempatCtrl},
        {"keperluanField", QStringLiteral("Keperluan:"), _keperluanCtrl},
    };
    int r = 0;
    for (const auto &row : rows) {
        auto *label = labels::plain(row.label);
        auto *edit = track(canvasField(row.controller, row.name, row.label.chopped(1)));
        label->setBuddy(edit);
        label->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Label"));
        m_canvas.detailLabels.append(label);
        m_canvas.details.append(edit);
        grid->addWidget(label, r, 0, Qt::AlignTop);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    column->addWidget(details);
    column->addSpacing(14);
    m_canvas.closing = track(canvasField(_penutupCtrl, "penutupField", QStringLiteral("Paragraf Penutup Surat")));
    labelled(QStringLiteral("Paragraf Penutup Surat:"), m_canvas.closing);
    return canvas;
}

void TabPersuratanView::styleEditorCanvas()
{
    if (!m_canvas.title)
        return;
    auto style = [](QWidget *w, const QFont &font) {
        if (w && w->font() != font)
            w->setFont(font);
    };
    QFont title = letterPageFont(fontFamily, 12, true);
    title.setUnderline(true);
    style(m_canvas.title, title);
    m_canvas.title->setAlignment(Qt::AlignHCenter);
    style(m_canvas.numberPrefix, letterPageFont(fontFamily, 10));
    // The row "Nomor: " + field is centred; the number follows its prefix.
    style(m_canvas.number, letterPageFont(fontFamily, 10));
    m_canvas.number->setAlignment(Qt::AlignLeft);
    style(m_canvas.heading, letterPageFont(fontFamily, 10.5));

    // The opening and closing are the letter's body: the toolbar's size,
    // toggles and alignment act on them.
    QFont body = letterPageFont(fontFamily, fontSize, isBold);
    body.setItalic(isItalic);
    body.setUnderline(isUnderline);
    for (GrowingTextEdit *paragraph : {m_canvas.opening, m_canvas.closing}) {
        style(paragraph, body);
        paragraph->setAlignment(paragraphAlign);
    }
    for (int i = 0; i < m_canvas.details.size(); ++i) {
        // "Hari / Tanggal" and "Keperluan" stand out, as on the page.
        style(m_canvas.details.at(i), letterPageFont(fontFamily, 10.5, i == 0 || i == 3));
        style(m_canvas.detailLabels.at(i), letterPageFont(fontFamily, 10.5));
    }
}

QWidget *TabPersuratanView::buildPage()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("previewScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("letterPageBackground"));
    theme::setRole(host, theme::Role::page);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    m_preview = new LetterPagePreview(_buildWordEditorCanvas());
    column->addWidget(m_preview, 0, Qt::AlignHCenter | Qt::AlignTop);

    // The signers are typed here; the sheet's signature block shows them.
    m_signerForm = new QFrame;
    m_signerForm->setObjectName(QStringLiteral("signerForm"));
    theme::setRole(m_signerForm, theme::Role::card);
    m_signerForm->setFixedWidth(620);
    auto *grid = new QGridLayout(m_signerForm);
    grid->setContentsMargins(14, 10, 14, 12);
    const struct {
        const char *name;
        QString label;
        QTextDocument *controller;
    } fields[] = {
        {"signerLeftTitleField", QStringLiteral("Jabatan Penandatangan 1"), _signerLeftTitleCtrl},
        {"signerLeftNameField", QStringLiteral("Nama Penandatangan 1"), _signerLeftNameCtrl},
        {"signerLeftNipField", QStringLiteral("NIP Penandatangan 1"), _signerLeftNipCtrl},
        {"signerRightTitleField", QStringLiteral("Jabatan Penandatangan 2"), _signerRightTitleCtrl},
        {"signerRightNameField", QStringLiteral("Nama Penandatangan 2"), _signerRightNameCtrl},
        {"signerRightNipField", QStringLiteral("NIP Penandatangan 2"), _signerRightNipCtrl},
    };
    for (int i = 0; i < 6; ++i) {
        auto *label = form_fields::fieldLabel(fields[i].label);
        auto *edit = canvasField(fields[i].controller, fields[i].name, fields[i].label);
        label->setBuddy(edit);
        grid->addWidget(label, (i % 3) * 2, i / 3);
        grid->addWidget(edit, (i % 3) * 2 + 1, i / 3);
    }
    column->addWidget(m_signerForm, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(host);
    return scroll;
}

void TabPersuratanView::refreshPage()
{
    if (!m_preview)
        return;
    const auto &school = m_app.school();
    m_preview->setLetterhead(letterheadContent(school), fontFamily);
    LetterTypography t;
    t.fontFamily = fontFamily;
    t.fontSize = fontSize;
    t.bold = isBold;
    t.italic = isItalic;
    t.underline = isUnderline;
    t.align = paragraphAlign;
    m_preview->setBody(_buildPreviewCanvas(school, m_app), t);
    m_preview->setSignature(signatureContent(school), fontFamily);
    m_preview->setEditorMode(isEditorMode);
    styleEditorCanvas();

    // The editing canvas names the person the letter is about, unfilled.
    QStringList identity;
    const LetterLayoutType layout = _activeLayout();
    const LetterTargetType target = _activeTargetType();
    if (layout == LetterLayoutType::siswa && target == LetterTargetType::siswa) {
        for (const IdentityLine &line : _buildPreviewCanvas(school, m_app).identity)
            identity << line.text;
    } else if (layout == LetterLayoutType::tugas) {
        const EmployeeModel &sample = sample_values::employee();
        identity << QStringLiteral("Nama Pegawai : ") + (selectedEmployee ? selectedEmployee->name : sample.name);
        identity << QStringLiteral("NIP: ") + (selectedEmployee ? selectedEmployee->nip : sample.nip)
                        + QStringLiteral(" | Jabatan: ")
                        + (selectedEmployee ? selectedEmployee->position : QStringLiteral("Guru / GTK"));
    }
    for (int i = 0; i < m_editIdentity.size(); ++i) {
        m_editIdentity.at(i)->setText(identity.value(i));
        m_editIdentity.at(i)->setVisible(i < identity.size());
        // The person's line in bold, the rest in the page's grey, as on the page.
        m_editIdentity.at(i)->setFont(letterPageFont(fontFamily, i == 0 ? 10.5 : 10, i == 0));
        theme::setTone(m_editIdentity.at(i), i == 0 ? theme::Tone::none : theme::Tone::secondary);
    }

    const SchoolModel &shownSchool = school ? *school : sample_values::school();
    const QString code = shownSchool.schoolCode && !shownSchool.schoolCode->isEmpty()
        ? *shownSchool.schoolCode
        : *sample_values::school().schoolCode;
    const QString phone = shownSchool.phone && !shownSchool.phone->isEmpty() ? *shownSchool.phone
                                                                            : *sample_values::school().phone;
    m_identity->setText(QStringLiteral("Kepala Sekolah: ") + text(_signerLeftNameCtrl) + QStringLiteral("\nNIP: ")
                        + text(_signerLeftNipCtrl) + QStringLiteral("\nKaur / Petugas TU: ") + text(_signerRightNameCtrl)
                        + QStringLiteral("\nKop: ") + shownSchool.name.toUpper() + QStringLiteral("\nNPSN: ") + code
                        + QStringLiteral(" | Telp: ") + phone);
}

} // namespace velto
