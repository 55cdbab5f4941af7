#pragma once

// The office's own wording of a letter kind or template, kept in
// the setting `setting_keys::letterCustomisation(key)`, as plain JSON.

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace velto {

struct LetterCustomisation
{
    // In the stored key order: judul_surat, nomor_surat, pembuka,
    // hari_tanggal, waktu, tempat, keperluan, penutup.
    std::array<QString, 8> texts;
    QString fontFamily;
    double fontSize = 11.0;

    bool operator==(const LetterCustomisation &) const = default;
};

namespace letter_customisation {

const QStringList &textKeys();
QString settingKey(const QString &templateKey);

// The JSON text in the stored key order, the size always as a real number.
QString encode(const LetterCustomisation &value);

// Lays a stored object over `current`, key by key in the stored order; a
// value of the wrong type ends it there (what came before stays applied).
// Missing or null texts leave their field as it is.
LetterCustomisation applyStored(const QJsonObject &stored, LetterCustomisation current);

// Database steps; each throws on failure.
QCoro::Task<> save(QString templateKey, LetterCustomisation value);
// The stored object, or none when there is no row, no value or no object.
QCoro::Task<std::optional<QJsonObject>> load(QString templateKey);
QCoro::Task<> remove(QString templateKey);

} // namespace letter_customisation
} // namespace velto
