#pragma once

// The texts a letter starts from: the six built-in letter kinds, the chain of
// thirty letter families a server template is matched against, and the
// Indonesian letter dates they use. Pure data and functions of "today", so
// the editor only copies the result into its fields.

#include "models/template_model.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto {

// The nine texts a kind or template sets. No heading: the current one stays.
struct LetterTexts
{
    QString title;
    QString number;
    std::optional<QString> heading;
    QString opening;
    QString hariTanggal;
    QString waktu;
    QString tempat;
    QString keperluan;
    QString closing;

    bool operator==(const LetterTexts &) const = default;
};

struct LetterKind
{
    QString key;
    QString title;
};

namespace letter_kinds {

// "surat_panggilan" … "surat_dinas", in the order of the kind list.
const QList<LetterKind> &builtInLetterKinds();
std::optional<QString> kindTitle(const QString &key);
bool isBuiltInKind(const QString &key);

// 1 "Januari" … 12 "Desember"; any other number "Oktober".
QString getMonthName(int month);
// Day without leading zero, month name, four-digit year: "3 Februari 2027".
QString letterDate(const QDate &date);

// The texts of a built-in kind (heading left as it is), or none for a key
// outside the six.
std::optional<LetterTexts> builtInKindTexts(const QString &key, const QDate &today);
// The editor's starting letter: the summons kind with its heading.
LetterTexts initialTexts(const QDate &today);

// The first family (1..30) whose test the template passes, 0 for none.
int templateFamily(const TemplateModel &templ);
// The texts of a server template: its family's, or the general letter's.
LetterTexts templateTexts(const TemplateModel &templ, const QDate &today);

// The fixed parts of a decree, one paragraph each: "Menimbang",
// "Mengingat", "Memperhatikan" and the five decisions.
const QStringList &decreeConsiderations();
const QStringList &decreeLegalBases();
const QStringList &decreeObservations();
const QStringList &decreeDecisions();

// True for a number a kind, a family or the draft assistant writes as an
// example (of any month and year): it is no letter's real number.
bool isSampleNumber(const QString &number);

} // namespace letter_kinds
} // namespace velto
