#pragma once

// Small readers for the shapes of the server's answers.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QThreadPool>
#include <QVariantMap>

#include <optional>

namespace velto::sync_json {

// The list of a list answer: `data`, then `alternativeKey` (when given),
// then the body itself when it is a list. nullopt when the body holds no
// list at all (an error page, a bare object).
std::optional<QJsonArray> answerList(const QJsonValue &body, const QString &alternativeKey = {});

// Paging of a list answer: true when the body names a current page below
// its last page.
bool hasMorePages(const QJsonValue &body);

// The school profile map of a settings answer: the body's `school` with its
// `settings` laid over it, then the fixed keys taken from their sources in
// order ("first non-null"), a key without any non-null source set to null.
QVariantMap mergeSchoolSettings(const QJsonObject &body, const QString &placeholderName);

// Whether a school object names its school (`school_name` or `name`); one
// that does not would only put placeholders over the local profile.
bool namesASchool(const QJsonObject &school);

// The most one field of a pulled record may hold. Well above any name, note
// or letter body, and far below an answer's limit: one absurd value never
// fills the database.
inline constexpr qsizetype kFieldLimitChars = 4 * 1024 * 1024;

// The first column of `row` whose value is longer than kFieldLimitChars, or
// nothing.
std::optional<QString> oversizedField(const QVariantMap &row);
// Whether one of `values` is longer than kFieldLimitChars.
bool holdsOversizedValue(const QVariantList &values);

// The threads that parse and convert the server's answers. Four keep pace
// with the pages arriving; more would only spread what the parsing leaves
// in the allocator over more per-thread heaps.
QThreadPool &answerReaders();

} // namespace velto::sync_json
