/*
 * Holds the state of one letter being edited and derives from it the content of the page, the
 * document for the PDF and the entry for the letter register. The setters change texts, template
 * and chosen people and then emit signals; derived values are worked out anew on each call, so a
 * listener can read them after `changed`. templateMeta() decides target, layout and number of
 * signers, and variableSources() gathers the values for the variables in the texts. body() and
 * signature() build on both, and officialLetter() copies their results into the document.
 */
#include "services/letter_draft.h"

#include "core/support/dates.h"
#include "core/support/qr_code.h"
#include "services/letter_sample_values.h"

namespace velto {

namespace {

using Text = LetterDraft::Text;

// The letterhead of a letter made without a school profile.
SchoolModel sampleLetterSchool(const QString &principalName, const QString &principalNip)
{
    const SchoolModel &sample = sample_values::school();
    SchoolModel s;
    s.id = 3;
    s.name = sample.name;
    s.schoolCode = sample.schoolCode;
    s.address = sample.address;
    s.phone = sample.phone;
    s.email = sample.email;
    s.website = sample.website;
    s.kopLine1 = sample.kopLine1;
    s.kopLine2 = QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN");
    s.principalName = principalName;
    s.principalNip = principalNip;
    // The separate place fields and the logos stay unset. letterhead() differs here: it joins the
    // sample's village, district and state into the address line.
    s.village.reset();
    s.district.reset();
    s.state.reset();
    s.province.reset();
    s.logoUrl.reset();
    s.regencyLogoUrl.reset();
    return s;
}

// The member pointer picks the field to read. Only a field without a value falls back to the
// sample; a text that is present but empty is returned as it is.
QString orSample(const std::optional<SchoolModel> &school, std::optional<QString> SchoolModel::*field)
{
    if (school && (*school).*field)
        return *((*school).*field);
    return sample_values::school().*field ? *(sample_values::school().*field) : QString();
}

QString orDash(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("-") : value;
}

} // namespace

// The order is that of letter_customisation::textKeys(), so position 2 is Opening here and
// "pembuka" there. Changing one order without the other would put stored wording into the wrong
// fields. The heading is not part of this list.
const std::array<LetterDraft::Text, 8> &LetterDraft::wordingTexts()
{
    static const std::array<Text, 8> texts{Text::Title,  Text::Number, Text::Opening,   Text::HariTanggal,
                                           Text::Waktu,  Text::Tempat, Text::Keperluan, Text::Closing};
    return texts;
}

namespace {

// The texts of the summons letter of `today`, as a draft starts.
std::array<QString, LetterDraft::textCount> startingTexts(const QDate &today)
{
    const LetterTexts initial = letter_kinds::initialTexts(today);
    std::array<QString, LetterDraft::textCount> t;
    t[int(Text::Title)] = initial.title;
    t[int(Text::Number)] = initial.number;
    // A kind may come without a heading; the draft then starts with an empty one.
    t[int(Text::Heading)] = initial.heading.value_or(QString());
    t[int(Text::Opening)] = initial.opening;
    t[int(Text::HariTanggal)] = initial.hariTanggal;
    t[int(Text::Waktu)] = initial.waktu;
    t[int(Text::Tempat)] = initial.tempat;
    t[int(Text::Keperluan)] = initial.keperluan;
    t[int(Text::Closing)] = initial.closing;
    t[int(Text::SignerLeftTitle)] = QStringLiteral("Kepala Sekolah");
    // The signers start with sample values. dropSampleSigners() later recognises them by comparing
    // with these same functions, so both places must use the same source.
    t[int(Text::SignerLeftName)] = sample_values::principalName();
    t[int(Text::SignerLeftNip)] = sample_values::principalNip();
    t[int(Text::SignerRightTitle)] = QStringLiteral("Kepala Urusan Tata Usaha");
    t[int(Text::SignerRightName)] = QStringLiteral("Petugas Tata Usaha");
    t[int(Text::SignerRightNip)] = sample_values::staffNip();
    t[int(Text::GeneralRecipient)] = QStringLiteral("Pimpinan Lembaga / Instansi Terkait");
    t[int(Text::GeneralAddress)] = QStringLiteral("di Tempat");
    return t;
}

} // namespace

LetterDraft::LetterDraft(const QDate &today, QObject *parent) : QObject(parent), m_texts(startingTexts(today)) {}

// Puts the draft back to the summons letter of `today`. The texts go through setText(), so
// textChanged is emitted only for those that differ, and at that moment the template and the
// chosen people are still the old ones. `changed` and `kindChanged` follow once all members are
// reset.
void LetterDraft::startOver(const QDate &today)
{
    const std::array<QString, textCount> texts = startingTexts(today);
    for (int i = 0; i < textCount; ++i)
        setText(Text(i), texts[i]);
    m_templateKey = QStringLiteral("surat_panggilan");
    m_appliedTemplate.reset();
    m_chosenTarget = LetterTargetType::siswa;
    m_student.reset();
    m_achievement.reset();
    m_employee.reset();
    m_typography = LetterTypography();
    m_editing = false;
    // Lets fillSignersOnce() run again, since the signer texts are back at their sample values.
    m_signersFilled = false;
    m_registerRow.reset();
    Q_EMIT changed();
    Q_EMIT kindChanged();
}

void LetterDraft::setText(Text which, const QString &value)
{
    QString &current = m_texts[int(which)];
    // An equal value emits nothing, so an editor field that writes back the text it has just
    // received does not start a loop of signals.
    if (current == value)
        return;
    current = value;
    Q_EMIT textChanged(which);
}

void LetterDraft::applyTexts(const LetterTexts &t)
{
    setText(Text::Title, t.title);
    setText(Text::Number, t.number);
    // A missing heading leaves the current one in place. The other texts are replaced even when
    // the new one is empty.
    if (t.heading)
        setText(Text::Heading, *t.heading);
    setText(Text::Opening, t.opening);
    setText(Text::HariTanggal, t.hariTanggal);
    setText(Text::Waktu, t.waktu);
    setText(Text::Tempat, t.tempat);
    setText(Text::Keperluan, t.keperluan);
    setText(Text::Closing, t.closing);
}

bool LetterDraft::setKind(const QString &key, const QDate &today)
{
    // The lookup comes before any change, so an unknown key returns false and leaves the draft
    // untouched, with no signal sent.
    const auto texts = letter_kinds::builtInKindTexts(key, today);
    if (!texts)
        return false;
    m_templateKey = key;
    // The row belongs to the letter as it was before; it is dropped so that it does not carry over
    // to the new kind. applyTemplate() and startOver() do the same.
    m_registerRow.reset();
    applyTexts(*texts);
    Q_EMIT changed();
    Q_EMIT kindChanged();
    return true;
}

void LetterDraft::applyTemplate(const TemplateModel &templ, const QDate &today)
{
    const auto meta = SuratTemplateRegistry::findMeta(templ.name, templ.file);
    m_appliedTemplate = templ;
    m_templateKey = templ.name;
    m_registerRow.reset();
    // A template the registry does not know keeps the target chosen before, and layout() then
    // falls back to the student layout.
    if (meta)
        m_chosenTarget = meta->targetType;
    applyTexts(letter_kinds::templateTexts(templ, today));
    Q_EMIT changed();
    Q_EMIT kindChanged();
}

bool LetterDraft::isCurrentTemplate(const TemplateModel &t) const
{
    // The id is compared only when the applied template has one; otherwise two templates without
    // an id would count as the same. An equal name is enough by itself.
    return (m_appliedTemplate && m_appliedTemplate->id && m_appliedTemplate->id == t.id) || m_templateKey == t.name;
}

QString LetterDraft::category() const
{
    return m_appliedTemplate ? m_appliedTemplate->category : QStringLiteral("Kedinasan & Umum");
}

void LetterDraft::setChosenTarget(LetterTargetType target)
{
    // The choice takes effect only while templateMeta() finds nothing, because activeTarget() puts
    // the registry's target first. It is still stored and returns when the registry has no entry.
    m_chosenTarget = target;
    Q_EMIT changed();
}

void LetterDraft::setStudent(std::optional<StudentModel> student)
{
    m_student = std::move(student);
    Q_EMIT changed();
    Q_EMIT studentChanged();
}

void LetterDraft::setAchievement(std::optional<Row> achievement)
{
    m_achievement = std::move(achievement);
    Q_EMIT changed();
}

void LetterDraft::setEmployee(std::optional<EmployeeModel> employee)
{
    m_employee = std::move(employee);
    Q_EMIT changed();
}

void LetterDraft::setTypography(const LetterTypography &typography)
{
    if (m_typography == typography)
        return;
    m_typography = typography;
    Q_EMIT changed();
}

void LetterDraft::setEditing(bool editing)
{
    m_editing = editing;
    Q_EMIT changed();
}

// ---------------------------------------------------------------------------
// Derived values

std::optional<SuratTemplateItem> LetterDraft::templateMeta() const
{
    // An applied template is looked up by name and file, a built-in kind by its key alone. The
    // target, layout and signer questions below all go through this lookup, so they rest on the
    // same registry entry.
    if (m_appliedTemplate)
        return SuratTemplateRegistry::findMeta(m_appliedTemplate->name, m_appliedTemplate->file);
    return SuratTemplateRegistry::findMeta(m_templateKey, std::nullopt);
}

LetterTargetType LetterDraft::activeTarget() const
{
    const auto meta = templateMeta();
    return meta ? meta->targetType : m_chosenTarget;
}

LetterLayoutType LetterDraft::layout() const
{
    const auto meta = templateMeta();
    // Without a registry entry the letter is laid out as a student letter.
    return meta ? meta->layoutType : LetterLayoutType::siswa;
}

bool LetterDraft::isSingleSigner() const
{
    const auto meta = templateMeta();
    // Without a registry entry the letter has two signers.
    return meta && meta->signerType == LetterSignerType::single;
}

bool LetterDraft::needsNumber() const
{
    // The test uses the text as typed, before variables are filled in. A sample number counts as
    // no number yet, just like a blank field.
    const QString typed = text(Text::Number).trimmed();
    return typed.isEmpty() || letter_kinds::isSampleNumber(typed);
}

// Takes a snapshot of the draft and the context for filling in variables. The texts are copied as
// typed, with any variables still in them. A method that fills several texts should build this
// once and reuse it, as body() does.
LetterVariableSources LetterDraft::variableSources(const LetterContext &context) const
{
    LetterVariableSources s;
    s.student = m_student;
    s.achievement = m_achievement;
    s.employee = m_employee;
    s.school = context.school;
    s.userName = context.userName;
    s.target = activeTarget();
    s.term = context.term;
    s.title = text(Text::Title);
    s.number = text(Text::Number);
    s.heading = text(Text::Heading);
    s.hariTanggal = text(Text::HariTanggal);
    s.waktu = text(Text::Waktu);
    s.tempat = text(Text::Tempat);
    s.keperluan = text(Text::Keperluan);
    s.signerLeftName = text(Text::SignerLeftName);
    s.signerLeftNip = text(Text::SignerLeftNip);
    s.signerRightName = text(Text::SignerRightName);
    s.signerRightNip = text(Text::SignerRightNip);
    s.generalRecipient = text(Text::GeneralRecipient);
    s.generalAddress = text(Text::GeneralAddress);
    s.today = context.today;
    return s;
}

QString LetterDraft::interpolate(const QString &value, const LetterContext &context) const
{
    return letter_interpolation::interpolate(value, variableSources(context));
}

// Falls back field by field: a school without a phone number shows the sample's phone beside its
// own name. The sample's first line, address, village, district and state are read without a test,
// so sample_values::school() must keep them set.
LetterheadContent LetterDraft::letterhead(const std::optional<SchoolModel> &school)
{
    const SchoolModel &sample = sample_values::school();
    LetterheadContent c;
    c.line1 = (school && school->kopLine1 ? *school->kopLine1 : *sample.kopLine1).toUpper();
    c.line2 = (school && school->kopLine2 ? *school->kopLine2 : QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN"))
                  .toUpper();
    c.name = (school ? school->name : sample.name).toUpper();
    // A school's own address is shown as stored; its village and district are not added to it.
    if (school && school->address) {
        c.address = *school->address;
    } else {
        c.address = *sample.address + QStringLiteral(", Desa ") + *sample.village + QStringLiteral(", ")
                    + *sample.district + QStringLiteral(", ") + *sample.state;
    }
    c.contact = QStringLiteral("Telp: ") + orSample(school, &SchoolModel::phone) + QStringLiteral(" | Email: ")
                + orSample(school, &SchoolModel::email) + QStringLiteral(" | Website: ")
                + orSample(school, &SchoolModel::website);
    // Logos have no sample, so without a school both stay unset.
    if (school) {
        c.regencyLogo = school->regencyLogoUrl;
        c.schoolLogo = school->logoUrl;
    }
    return c;
}

LetterBodyContent LetterDraft::body(const LetterContext &context) const
{
    const LetterVariableSources sources = variableSources(context);
    // Decrees have no heading, identity lines or detail table, so they leave before any of these
    // is built.
    if (layout() == LetterLayoutType::sk)
        return decreeBody(sources);
    auto fill = [this, &sources](Text which) { return letter_interpolation::interpolate(text(which), sources); };
    LetterBodyContent c;
    c.title = fill(Text::Title);
    c.number = fill(Text::Number);
    c.numberPending = needsNumber();
    // A blank heading leaves the field at its default instead of filling it with spaces.
    if (!text(Text::Heading).trimmed().isEmpty())
        c.heading = fill(Text::Heading);

    const LetterLayoutType kind = layout();
    const LetterTargetType target = activeTarget();
    using Kind = IdentityLine::Kind;
    // The order of these branches matters. A student letter needs both the student layout and the
    // student target; a student layout aimed at a teacher falls through to the employee lines. The
    // assignment layout gives employee lines whatever the target. If no branch fits, the identity
    // stays empty.
    if (kind == LetterLayoutType::siswa && target == LetterTargetType::siswa) {
        const StudentModel &sample = sample_values::student();
        const StudentModel &s = m_student ? *m_student : sample;
        const QString kelas = !s.className.isEmpty() ? s.className : QStringLiteral("9A");
        // A chosen student's missing NIK reads "-", never the sample number.
        const QString nik = m_student ? m_student->nik.value_or(QStringLiteral("-")) : *sample.nik;
        c.identity.append({QStringLiteral("Nama Siswa : ") + s.name + QStringLiteral(" (") + kelas + QLatin1Char(')'),
                           Kind::Strong});
        c.identity.append({QStringLiteral("Status : Siswa Aktif Terdaftar (NIS: ") + s.nis + QStringLiteral(" / NISN: ")
                               + s.nisn + QStringLiteral(" / NIK: ") + nik + QLatin1Char(')'),
                           Kind::Secondary});
        // An achievement is shown only beside a chosen student, never beside the sample one. A
        // null rank prints "-".
        if (m_student && m_achievement) {
            const QVariant rank = m_achievement->value(QStringLiteral("rank"));
            c.identity.append({QStringLiteral("Prestasi : ")
                                   + m_achievement->value(QStringLiteral("achievement_name")).toString()
                                   + QStringLiteral(" - Peringkat: ")
                                   + (rank.isNull() ? QStringLiteral("-") : rank.toString()),
                               Kind::Achievement});
        }
    } else if (kind == LetterLayoutType::tugas || target == LetterTargetType::guru) {
        const EmployeeModel &sample = sample_values::employee();
        const EmployeeModel &e = m_employee ? *m_employee : sample;
        c.identity.append({QStringLiteral("Nama Pegawai : ") + e.name, Kind::Strong});
        // The sample values stand in only while nobody is chosen.
        const QString none = m_employee ? QStringLiteral("-") : QString();
        // `none` also tells whether somebody is chosen. A chosen employee without a NIP reads "NIP
        // : -"; with nobody chosen the sample's values are used, and a sample without a position
        // reads "Guru Mata Pelajaran".
        c.identity.append({QStringLiteral("NIP : ") + (!e.nip.isEmpty() ? e.nip : none.isEmpty() ? sample.nip : none)
                               + QStringLiteral(" | Jabatan: ")
                               + (!e.position.isEmpty() ? e.position
                                                        : none.isEmpty() ? QStringLiteral("Guru Mata Pelajaran") : none),
                           Kind::Secondary});
        // The employment type is never taken from the sample.
        if (m_employee && !m_employee->employmentType.isEmpty())
            c.identity.append({QStringLiteral("Status / Pangkat : ") + m_employee->employmentType, Kind::Secondary});
    } else if (target == LetterTargetType::umum && !text(Text::GeneralRecipient).trimmed().isEmpty()) {
        // Recipient and address are shown as typed, trimmed but without variables filled in. An
        // address without a recipient is not shown, since this branch needs the recipient.
        c.identity.append({text(Text::GeneralRecipient).trimmed(), Kind::Strong});
        const QString address = text(Text::GeneralAddress).trimmed();
        if (!address.isEmpty())
            c.identity.append({address, Kind::Secondary});
    }

    c.opening = fill(Text::Opening);
    // officialLetter() hands these rows on in this order, so their order here is the order in the
    // document.
    c.details = {
        {QStringLiteral("Hari / Tanggal"), fill(Text::HariTanggal)},
        {QStringLiteral("Waktu"), fill(Text::Waktu)},
        {QStringLiteral("Tempat"), fill(Text::Tempat)},
        {QStringLiteral("Keperluan"), fill(Text::Keperluan)},
    };
    c.closing = fill(Text::Closing);
    return c;
}

LetterBodyContent LetterDraft::decreeBody(const LetterVariableSources &sources) const
{
    LetterBodyContent c;
    c.decree = true;
    c.title = letter_interpolation::interpolate(text(Text::Title), sources);
    c.number = letter_interpolation::interpolate(text(Text::Number), sources);
    c.numberPending = needsNumber();
    // A blank opening or closing leaves its field at the default, so text made only of spaces does
    // not reach the decree.
    if (!text(Text::Opening).trimmed().isEmpty())
        c.opening = letter_interpolation::interpolate(text(Text::Opening), sources);
    // Every decree shows the same fixed parts, as they are; only the
    // decisions have their variables filled in.
    c.considerations = letter_kinds::decreeConsiderations();
    c.legalBases = letter_kinds::decreeLegalBases();
    c.observations = letter_kinds::decreeObservations();
    for (const QString &item : letter_kinds::decreeDecisions())
        c.decisions << letter_interpolation::interpolate(item, sources);
    if (!text(Text::Closing).trimmed().isEmpty())
        c.closing = letter_interpolation::interpolate(text(Text::Closing), sources);
    return c;
}

// Returns both signers even for a single-signer letter; `singleSigner` tells the user of the
// result which to show. Names, titles and NIPs are taken as typed, without filling in variables.
SignatureContent LetterDraft::signature(const LetterContext &context) const
{
    SignatureContent c;
    c.singleSigner = isSingleSigner();
    c.placeAndDate = letter_interpolation::placeAndDate(context.school, context.today);
    c.leftTitle = text(Text::SignerLeftTitle);
    c.leftName = text(Text::SignerLeftName);
    c.leftNip = text(Text::SignerLeftNip);
    c.rightTitle = text(Text::SignerRightTitle);
    c.rightName = text(Text::SignerRightName);
    c.rightNip = text(Text::SignerRightNip);
    // The address is built from the number with its variables filled in, the same source
    // registerEntry() uses, so the QR code and the register refer to the same number.
    c.qrData = qr::verificationAddress(letter_interpolation::filledNumber(variableSources(context)));
    return c;
}

// Gives the identity lines for editing. Student letters reuse the lines of body(), the achievement
// included, so the two cannot drift apart. The assignment layout builds two shorter lines of its
// own, without the employment type. Other letters give an empty list.
QStringList LetterDraft::editingIdentity(const LetterContext &context) const
{
    QStringList identity;
    const LetterLayoutType kind = layout();
    if (kind == LetterLayoutType::siswa && activeTarget() == LetterTargetType::siswa) {
        for (const IdentityLine &line : body(context).identity)
            identity << line.text;
    } else if (kind == LetterLayoutType::tugas) {
        const EmployeeModel &sample = sample_values::employee();
        identity << QStringLiteral("Nama Pegawai : ") + (m_employee ? m_employee->name : sample.name);
        identity << QStringLiteral("NIP: ") + (m_employee ? m_employee->nip : sample.nip) + QStringLiteral(" | Jabatan: ")
                        + (m_employee ? m_employee->position : QStringLiteral("Guru / GTK"));
    }
    return identity;
}

OfficialLetter LetterDraft::officialLetter(const LetterContext &context) const
{
    const std::optional<SchoolModel> &school = context.school;
    const LetterBodyContent content = body(context);
    const SignatureContent signer = signature(context);
    OfficialLetter letter;
    // Without a school profile the sample school is used, but with the principal's name and NIP as
    // they stand in the left signer's fields, so edits made there reach the document.
    letter.school = school ? *school : sampleLetterSchool(text(Text::SignerLeftName), text(Text::SignerLeftNip));
    // The letterhead's first line as the page shows it when the profile has none.
    if (!letter.school.kopLine1)
        letter.school.kopLine1 = letterhead(school).line1;
    letter.title = content.title;
    letter.letterNumber = content.number;
    letter.openingText = content.opening;
    letter.closingText = content.closing;
    // The four decree lists are set only here. OfficialLetter takes non-empty considerations as
    // the mark of a decree, so an ordinary letter must leave them unset.
    if (content.decree) {
        letter.considerations = content.considerations;
        letter.legalBases = content.legalBases;
        letter.observations = content.observations;
        letter.decisions = content.decisions;
    } else {
        letter.recipientHeading = content.heading;
        QStringList identity;
        for (const IdentityLine &line : content.identity)
            identity << line.text;
        // The document takes one block of text, so the lines are joined and their kinds, such as
        // Strong or Secondary, are lost.
        letter.identityBlock = identity.join(QLatin1Char('\n'));
        letter.details = content.details;
    }
    letter.placeAndDate = signer.placeAndDate;
    letter.isSingleSigner = signer.singleSigner;
    // A single signer moves from the left fields into the right ones, and the left ones stay
    // empty. The title is put in capitals only in this case: "Kepala Sekolah" becomes "KEPALA
    // SEKOLAH".
    if (signer.singleSigner) {
        // The one signer is the one the page shows.
        letter.signerRightTitle = signer.leftTitle.toUpper();
        letter.signerRightName = signer.leftName;
        letter.signerRightNip = signer.leftNip;
    } else {
        letter.signerLeftTitle = signer.leftTitle;
        letter.signerLeftName = signer.leftName;
        letter.signerLeftNip = signer.leftNip;
        letter.signerRightTitle = signer.rightTitle;
        letter.signerRightName = signer.rightName;
        letter.signerRightNip = signer.rightNip;
    }
    letter.qrData = signer.qrData;
    return letter;
}

LetterRegisterEntry LetterDraft::registerEntry(const QString &status, const LetterContext &context) const
{
    LetterRegisterEntry letter;
    // This is the day from the context, not the day written in the letter's own date text.
    letter.date = dates::isoDate(context.today);
    const LetterTargetType target = activeTarget();
    // A person is named only if chosen; the sample people never enter the register. With nobody
    // chosen the typed recipient is used, then the heading on one line, so "Yth.\nWali Murid"
    // becomes "Yth. Wali Murid", and last a fixed text.
    if (target == LetterTargetType::siswa && m_student) {
        letter.recipient = m_student->name + QStringLiteral(" (") + orDash(m_student->className) + QLatin1Char(')');
    } else if (target == LetterTargetType::guru && m_employee) {
        letter.recipient = m_employee->name + QStringLiteral(" (")
            + (m_employee->position.isEmpty() ? QStringLiteral("Guru / Pegawai") : m_employee->position)
            + QLatin1Char(')');
    } else {
        const QString free = text(Text::GeneralRecipient).trimmed();
        letter.recipient = !free.isEmpty() ? free
                                           : QString(text(Text::Heading)).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    }
    if (letter.recipient.isEmpty())
        letter.recipient = QStringLiteral("Penerima Surat");
    const auto &school = context.school;
    // The school's principal comes before the signer typed in the letter, so the sender can differ
    // from the name printed under it.
    if (school && school->principalName && !school->principalName->isEmpty())
        letter.sender = *school->principalName;
    else if (!text(Text::SignerLeftName).isEmpty())
        letter.sender = text(Text::SignerLeftName);
    else
        letter.sender = QStringLiteral("Kepala Sekolah");
    letter.subject = text(Text::Title).trimmed();
    if (letter.subject.isEmpty())
        letter.subject = QStringLiteral("Surat Keluar Tata Usaha");
    letter.category = category();
    // The number the document carries, its variables filled in.
    letter.referenceNumber = letter_interpolation::filledNumber(variableSources(context)).trimmed();
    letter.description = QStringLiteral("Dicatat otomatis dari Editor Persuratan (") + status + QStringLiteral(": ")
        + (m_appliedTemplate ? m_appliedTemplate->name : m_templateKey) + QLatin1Char(')');
    // A built-in kind has no template row, so the id stays unset and only the description names
    // the kind.
    letter.templateId = m_appliedTemplate ? m_appliedTemplate->id : std::nullopt;
    return letter;
}

QString LetterDraft::printJobName() const
{
    QString person;
    if (activeTarget() == LetterTargetType::guru)
        person = m_employee ? m_employee->name : QStringLiteral("Pegawai");
    else
        person = m_student ? m_student->name : QStringLiteral("Dokumen");
    // With the key "surat_panggilan", a target other than a teacher and no student chosen, this
    // gives "Surat_surat_panggilan_Dokumen".
    return QStringLiteral("Surat_") + m_templateKey + QLatin1Char('_') + person;
}

QString LetterDraft::pdfFileName() const
{
    // Named after the student whatever the letter's target.
    const QString kind = letter_kinds::kindTitle(m_templateKey).value_or(QStringLiteral("Surat"));
    // A key without a known title and no chosen student give "Surat_Siswa". Characters unfit for a
    // file name are left in; saveWordLetterPdfNative() cleans the name it is given.
    return kind + QLatin1Char('_') + (m_student ? m_student->name : QStringLiteral("Siswa"));
}

void LetterDraft::dropSampleSigners(const std::optional<SchoolModel> &school)
{
    // Without a profile the sample signers stay, in line with the sample letterhead shown then.
    if (!school)
        return;
    const struct {
        Text which;
        QString sample;
        std::optional<QString> real;
    } signers[] = {
        {Text::SignerLeftName, sample_values::principalName(), school->principalName},
        {Text::SignerLeftNip, sample_values::principalNip(), school->principalNip},
        {Text::SignerRightNip, sample_values::staffNip(), std::nullopt},
    };
    // Only a text still equal to its sample is replaced, so what the user typed is kept. A value
    // the school lacks becomes empty; the right signer's NIP has no source in the profile, so its
    // sample is always cleared.
    for (const auto &s : signers) {
        if (text(s.which) == s.sample)
            setText(s.which, s.real.value_or(QString()).trimmed());
    }
}

bool LetterDraft::fillSignersOnce(const std::optional<SchoolModel> &school, const std::optional<QString> &userName)
{
    if (m_signersFilled)
        return false;
    // Set before the values are looked at, so a call with neither school nor user name also uses
    // up the one turn. Call this when both are known.
    m_signersFilled = true;
    if (school && school->principalName && !school->principalName->isEmpty())
        setText(Text::SignerLeftName, *school->principalName);
    if (school && school->principalNip && !school->principalNip->isEmpty())
        setText(Text::SignerLeftNip, *school->principalNip);
    if (userName && !userName->isEmpty())
        setText(Text::SignerRightName, *userName);
    // True means that this call had the turn, not that a text changed; missing or empty values
    // leave the current texts in place.
    return true;
}

} // namespace velto
