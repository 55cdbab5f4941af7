#pragma once

// The letter being written: its texts, the kind or server template it started
// from, who it is about and how it is typed. Everything the page, the
// printout and the register entry show is derived from it here, so the
// letters screen only binds its fields to these values.

#include "core/database/database.h"
#include "models/employee_model.h"
#include "models/letter_model.h"
#include "models/school_model.h"
#include "models/student_model.h"
#include "models/template_model.h"
#include "services/direct_print_service.h"
#include "services/letter_interpolation.h"
#include "services/letter_kinds.h"
#include "services/surat_template_registry.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace velto {

struct LetterheadContent
{
    QString line1;   // capitals
    QString line2;   // capitals
    QString name;    // capitals
    QString address;
    QString contact;
    std::optional<QString> regencyLogo;
    std::optional<QString> schoolLogo;
};

// One line of the identity block under the recipient heading.
struct IdentityLine
{
    enum class Kind { Strong, Secondary, Achievement };
    QString text;
    Kind kind = Kind::Strong;
};

// The letter body as shown: every text already filled in.
struct LetterBodyContent
{
    bool decree = false;
    QString title;
    QString number;
    // The letter has no number of its own yet: `number` is the kind's
    // example (or empty), one is taken when the letter is first output.
    bool numberPending = false;
    QString heading;                 // empty: no heading line
    QList<IdentityLine> identity;    // empty: no identity block
    QString opening;
    QList<std::pair<QString, QString>> details; // label → value
    QString closing;
    // Decree only.
    QStringList considerations;
    QStringList legalBases;
    QStringList observations;
    QStringList decisions;
};

struct SignatureContent
{
    bool singleSigner = false;
    QString placeAndDate;
    QString leftTitle, leftName, leftNip;
    QString rightTitle, rightName, rightNip;
    QString qrData;
};

struct LetterTypography
{
    QString fontFamily = QStringLiteral("Times New Roman");
    double fontSize = 11.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment align = Qt::AlignJustify;

    bool operator==(const LetterTypography &) const = default;
};

// What a letter reads besides itself, taken at the moment it is composed.
struct LetterContext
{
    std::optional<SchoolModel> school;
    std::optional<QString> userName;
    std::optional<LetterSchoolTerm> term;
    QDate today;
};

// What an outgoing letter enters in the register.
struct LetterRegisterEntry
{
    QString date; // "yyyy-MM-dd"
    QString recipient;
    QString sender;
    QString subject;
    QString category;
    QString referenceNumber;
    QString description;
    std::optional<qint64> templateId;
};

// The register row a letter's outputs entered it under.
struct LetterRegisterRow
{
    QString uuid;
    QString referenceNumber;

    bool operator==(const LetterRegisterRow &) const = default;
};

class LetterDraft : public QObject
{
    Q_OBJECT
public:
    enum class Text {
        Title,
        Number,
        Heading,
        Opening,
        HariTanggal,
        Waktu,
        Tempat,
        Keperluan,
        Closing,
        SignerLeftTitle,
        SignerLeftName,
        SignerLeftNip,
        SignerRightTitle,
        SignerRightName,
        SignerRightNip,
        GeneralRecipient,
        GeneralAddress,
    };
    Q_ENUM(Text)
    static constexpr int textCount = int(Text::GeneralAddress) + 1;
    // The eight texts a saved wording keeps, in its order.
    static const std::array<Text, 8> &wordingTexts();

    // Starts as the summons letter of `today`.
    explicit LetterDraft(const QDate &today, QObject *parent = nullptr);

    // A fresh summons letter of `today`: every text, choice and signer as
    // at the start, nothing entered in the register yet.
    void startOver(const QDate &today);

    // ---- The texts ----
    const QString &text(Text which) const { return m_texts[int(which)]; }
    void setText(Text which, const QString &value);
    // The nine texts of a kind or template; no heading keeps the current one.
    void applyTexts(const LetterTexts &texts);

    // ---- What it started from ----
    const QString &templateKey() const { return m_templateKey; }
    const std::optional<TemplateModel> &appliedTemplate() const { return m_appliedTemplate; }
    // A built-in kind's texts; false (nothing changed) for a key outside them.
    bool setKind(const QString &key, const QDate &today);
    // A server template's texts; its descriptor's target becomes the chosen one.
    void applyTemplate(const TemplateModel &templ, const QDate &today);
    bool isCurrentTemplate(const TemplateModel &templ) const;
    // The register's category of the letter.
    QString category() const;

    // ---- Who it is about ----
    LetterTargetType chosenTarget() const { return m_chosenTarget; }
    void setChosenTarget(LetterTargetType target);
    const std::optional<StudentModel> &student() const { return m_student; }
    void setStudent(std::optional<StudentModel> student);
    const std::optional<Row> &achievement() const { return m_achievement; }
    void setAchievement(std::optional<Row> achievement);
    const std::optional<EmployeeModel> &employee() const { return m_employee; }
    void setEmployee(std::optional<EmployeeModel> employee);

    // ---- How it is typed and shown ----
    const LetterTypography &typography() const { return m_typography; }
    void setTypography(const LetterTypography &typography);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

    // ---- Derived ----
    std::optional<SuratTemplateItem> templateMeta() const;
    // The descriptor's target, else the one chosen in the tabs.
    LetterTargetType activeTarget() const;
    LetterLayoutType layout() const;
    bool isSingleSigner() const;
    // An empty number or one still holding an example needs a number taken.
    bool needsNumber() const;

    LetterVariableSources variableSources(const LetterContext &context) const;
    QString interpolate(const QString &value, const LetterContext &context) const;
    static LetterheadContent letterhead(const std::optional<SchoolModel> &school);
    LetterBodyContent body(const LetterContext &context) const;
    SignatureContent signature(const LetterContext &context) const;
    // The lines naming the person on the editing canvas, unfilled.
    QStringList editingIdentity(const LetterContext &context) const;
    // The letter as the page shows it, for the official letter document.
    OfficialLetter officialLetter(const LetterContext &context) const;
    // The register entry of an output named `status` ("Tercetak", …).
    LetterRegisterEntry registerEntry(const QString &status, const LetterContext &context) const;
    // The print job's name and the PDF's file name (both without extension).
    QString printJobName() const;
    QString pdfFileName() const;

    // The row this letter was entered under by an earlier output; a choice
    // of kind or template starts another letter, which has none.
    const std::optional<LetterRegisterRow> &registerRow() const { return m_registerRow; }
    void setRegisterRow(std::optional<LetterRegisterRow> row) { m_registerRow = std::move(row); }

    // With the school's own profile a sample signer never stands for a real
    // person: the profile's value, else nothing.
    void dropSampleSigners(const std::optional<SchoolModel> &school);
    // The profile's principal and the signed-in user as the signers, once
    // per draft; false when they were filled before.
    bool fillSignersOnce(const std::optional<SchoolModel> &school, const std::optional<QString> &userName);

Q_SIGNALS:
    // One text changed (not sent when a value is set again).
    void textChanged(LetterDraft::Text which);
    // A kind or template was chosen (its texts are in already).
    void kindChanged();
    // The person the letter is about was chosen.
    void studentChanged();
    // Anything but the texts changed: target, people, typography, mode.
    void changed();

private:
    LetterBodyContent decreeBody(const LetterVariableSources &sources) const;

    std::array<QString, textCount> m_texts;
    QString m_templateKey = QStringLiteral("surat_panggilan");
    std::optional<TemplateModel> m_appliedTemplate;
    LetterTargetType m_chosenTarget = LetterTargetType::siswa;
    std::optional<StudentModel> m_student;
    std::optional<Row> m_achievement;
    std::optional<EmployeeModel> m_employee;
    LetterTypography m_typography;
    bool m_editing = false;
    bool m_signersFilled = false;
    std::optional<LetterRegisterRow> m_registerRow;
};

} // namespace velto
