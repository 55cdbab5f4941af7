#pragma once

// The draft assistant's rules: built-in Indonesian wording for six kinds of
// letter, filled with the school's name, today's date and what the user typed.
// Entirely local; nothing is sent anywhere.

#include "services/letter_kinds.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto::letter_draft {

enum class Rule { Undangan, Panggilan, Tugas, Aktif, Rekomendasi, General };

// The nine purposes of the assistant's list, in order.
const QStringList &purposes();
// The four tones, in order; a tone does not change the draft.
const QStringList &tones();

// The first of "Undangan", "Panggilan", "Tugas", "Aktif", "Rekomendasi" that
// the purpose contains (case-sensitive); else the general rule.
Rule ruleFor(const QString &purpose);

// What choosing a purpose writes into the recipient and instruction fields;
// none leaves a field as it is.
struct PurposeFill
{
    std::optional<QString> recipient;
    std::optional<QString> instruction;
};
PurposeFill fillForPurpose(const QString &purpose, const std::optional<QString> &studentName);

// Initial field values of the dialog.
QString initialRecipient(const std::optional<QString> &studentName);
QString initialInstruction();

// The nine texts of the draft (recipient and instruction taken as typed).
LetterTexts draft(const QString &purpose, const QString &recipient, const QString &instruction,
                  const QString &schoolName, const QDate &today);

} // namespace velto::letter_draft
