/*
 * Turns the office's own wording of a letter into JSON text and back, and keeps that text in one
 * setting per template key. encode() and applyStored() pair keys and texts by position, so
 * textKeys() and LetterCustomisation::texts must stay in step. load() only parses; laying the
 * result over the current values is a separate step, applyStored().
 */
#include "services/letter_customisation.h"

#include "core/support/setting_keys.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace velto::letter_customisation {

namespace {

QString jsonString(const QString &text)
{
    // A one-element array gives the escaped literal; drop the brackets.
    QJsonArray wrapper;
    // `a"b` becomes `["a\"b"]` here, and cutting the first and last characters leaves `"a\"b"`.
    wrapper.append(text);
    const QString doc = QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
    return doc.mid(1, doc.size() - 2);
}

QString jsonReal(double value)
{
    // Whole sizes get ".0", so 11 is written as 11.0; the 1e15 bound keeps the cast inside qint64.
    // Other values use 17 significant digits, enough to read the same double back.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value)) + QStringLiteral(".0");
    return QString::number(value, 'g', 17);
}

} // namespace

const QStringList &textKeys()
{
    static const QStringList keys{QStringLiteral("judul_surat"), QStringLiteral("nomor_surat"),
                                  QStringLiteral("pembuka"),     QStringLiteral("hari_tanggal"),
                                  QStringLiteral("waktu"),       QStringLiteral("tempat"),
                                  QStringLiteral("keperluan"),   QStringLiteral("penutup")};
    return keys;
}

QString settingKey(const QString &templateKey)
{
    return setting_keys::letterCustomisation(templateKey).key;
}

QString encode(const LetterCustomisation &value)
{
    // Joined by hand because QJsonObject sorts its keys and would lose the stored order.
    QStringList parts;
    for (int i = 0; i < 8; ++i)
        parts << jsonString(textKeys().at(i)) + QLatin1Char(':') + jsonString(value.texts.at(i));
    parts << QStringLiteral("\"font_family\":") + jsonString(value.fontFamily);
    parts << QStringLiteral("\"font_size\":") + jsonReal(value.fontSize);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

LetterCustomisation applyStored(const QJsonObject &stored, LetterCustomisation current)
{
    for (int i = 0; i < 8; ++i) {
        const QJsonValue v = stored.value(textKeys().at(i));
        if (v.isUndefined() || v.isNull())
            continue;
        // A number under "waktu", for example, keeps the title, number, opening and date already
        // applied but skips the rest, the font included.
        if (!v.isString())
            return current;
        current.texts[i] = v.toString();
    }
    const QJsonValue family = stored.value(QStringLiteral("font_family"));
    // A null is as good as missing: it leaves the editor's font.
    if (!family.isUndefined() && !family.isNull()) {
        if (!family.isString())
            return current;
        current.fontFamily = family.toString();
    }
    const QJsonValue size = stored.value(QStringLiteral("font_size"));
    if (!size.isUndefined() && !size.isNull()) {
        if (!size.isDouble())
            return current;
        current.fontSize = size.toDouble();
    }
    return current;
}

QCoro::Task<> save(QString templateKey, LetterCustomisation value)
{
    const setting_keys::Text setting = setting_keys::letterCustomisation(templateKey);
    const QString text = encode(value);
    co_await setting.set(text);
}

QCoro::Task<std::optional<QJsonObject>> load(QString templateKey)
{
    const setting_keys::Text setting = setting_keys::letterCustomisation(templateKey);
    const std::optional<QString> stored = co_await setting.get();
    if (!stored)
        co_return std::nullopt;
    // Broken JSON gives a null document, which is no object, so it reads like a missing setting.
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isObject())
        co_return std::nullopt;
    co_return doc.object();
}

QCoro::Task<> remove(QString templateKey)
{
    const setting_keys::Text setting = setting_keys::letterCustomisation(templateKey);
    co_await setting.clear();
}

} // namespace velto::letter_customisation
