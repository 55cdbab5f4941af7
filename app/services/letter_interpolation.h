#pragma once

// Fills the variable tags of a letter text ("{{nama_siswa}}", "{{NAMA_SISWA}}",
// "{nama_siswa}", "{NAMA_SISWA}") from the chosen person, the school, the
// signed-in user and the editor's own fields. The variables are replaced one
// after the other in a fixed order over the whole text, so a tag brought in by
// a field's value is filled only by the variables that follow its source.

#include "core/database/database.h"
#include "models/employee_model.h"
#include "models/school_model.h"
#include "models/student_model.h"
#include "models/letter_model.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto {

// The active school year as the letter names it.
struct LetterSchoolTerm
{
    QString schoolYear; // "2026/2027"
    QString semester;   // "Ganjil" / "Genap"
};

// Everything the variables read, taken at the moment of the call.
struct LetterVariableSources
{
    std::optional<StudentModel> student;
    std::optional<Row> achievement;
    std::optional<EmployeeModel> employee;
    std::optional<SchoolModel> school;
    std::optional<QString> userName;
    LetterTargetType target = LetterTargetType::siswa;
    std::optional<LetterSchoolTerm> term;

    QString title;
    QString number;
    QString heading;
    QString hariTanggal;
    QString waktu;
    QString tempat;
    QString keperluan;
    QString signerLeftName;
    QString signerLeftNip;
    QString signerRightName;
    QString signerRightNip;
    QString generalRecipient; // free recipient of target umum
    QString generalAddress;   // its institution or address

    QDate today;
};

namespace letter_interpolation {

// The four written forms of one variable, replaced in a text being built.
class VariableFill
{
public:
    explicit VariableFill(QString text);
    void setVar(const QString &name, const QString &value);
    const QString &text() const { return m_text; }

private:
    // What stands between braces in the text now, in lower case: a name
    // not among them is not in the text in any of its four forms.
    void collectNames();

    QString m_text;
    QSet<QString> m_names;
};

// The 94 variable names in the order they are replaced.
const QStringList &variableOrder();

QString interpolate(const QString &text, const LetterVariableSources &sources);

// The number field with its variables filled in: the number the document,
// its QR code and the register entry all carry.
QString filledNumber(const LetterVariableSources &sources);

// The place word of a letter: the school's village without a leading "Desa"
// or "Kelurahan"; the sample village without a profile or village.
QString placeWord(const std::optional<SchoolModel> &school);
// Place, ", " and today's long date: the signature's first line.
QString placeAndDate(const std::optional<SchoolModel> &school, const QDate &today);
// The decree number used when the number field is empty.
QString fallbackDecreeNumber(const QDate &today);

} // namespace letter_interpolation
} // namespace velto
