/*
 * Turns loosely shaped JSON answers into lists, paging decisions and one flat school profile, and
 * measures values against the field limit before they are stored. The readers report an unfitting
 * shape through their return value, as nullopt or false, so a caller can tell an empty list from
 * an answer that holds none. Apart from the one shared thread pool, the functions keep no state.
 */
#include "core/sync/sync_json.h"

#include <algorithm>

#include "core/support/json_read.h"

#include <QVariant>

#include <initializer_list>
#include <utility>

namespace velto::sync_json {

// An empty `data` list comes back as an empty list, not as nullopt. A `data` that is no list does
// not end the search: {"data": null, "rows": [1]} with the alternative key "rows" gives [1].
std::optional<QJsonArray> answerList(const QJsonValue &body, const QString &alternativeKey)
{
    if (body.isArray())
        return body.toArray();
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    const QJsonValue data = object.value(QLatin1String("data"));
    if (data.isArray())
        return data.toArray();
    if (!alternativeKey.isEmpty()) {
        const QJsonValue alternative = object.value(alternativeKey);
        if (alternative.isArray())
            return alternative.toArray();
    }
    return std::nullopt;
}

// Only top-level keys are read. Page 2 of 5 gives true and 5 of 5 false; if either number is
// missing or unreadable the answer is false, which ends a paging loop.
bool hasMorePages(const QJsonValue &body)
{
    if (!body.isObject())
        return false;
    const QJsonObject paging = body.toObject();
    const auto current = read::lenientInt(paging.value(QLatin1String("current_page")));
    const auto last = read::lenientInt(paging.value(QLatin1String("last_page")));
    return current && last && *current < *last;
}

QVariantMap mergeSchoolSettings(const QJsonObject &body, const QString &placeholderName)
{
    const QJsonValue schoolValue = body.value(QLatin1String("school"));
    // An answer without a `school` object is itself read as the school, so flat answers work too.
    const QJsonObject school = schoolValue.isObject() ? schoolValue.toObject() : body;
    const QJsonValue settingsValue = body.value(QLatin1String("settings"));
    const QJsonObject settings = settingsValue.isObject() ? settingsValue.toObject() : QJsonObject();

    QVariantMap merged = school.toVariantMap();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        merged.insert(it.key(), it.value().toVariant());

    enum From { School, Settings };
    using Source = std::pair<From, const char *>;
    // Reads the raw school and settings objects, not `merged`, and then overwrites the key there.
    // With a school level of "A" and a settings level of "B", the overlay first leaves "B" and
    // this puts "A" back.
    const auto pick = [&](const char *key, std::initializer_list<Source> sources,
                          const QVariant &fallback = QVariant()) {
        for (const Source &source : sources) {
            const QJsonObject &from = source.first == School ? school : settings;
            const QJsonValue value = from.value(QLatin1String(source.second));
            // Only a missing or null value moves on to the next source; an empty string counts as
            // found.
            if (!value.isUndefined() && !value.isNull()) {
                merged.insert(QLatin1String(key), value.toVariant());
                return;
            }
        }
        // Inserted even when the fallback is an invalid QVariant, so that each fixed key exists in
        // the result.
        merged.insert(QLatin1String(key), fallback);
    };

    pick("id", {{School, "id"}}, 1);
    pick("name", {{School, "school_name"}, {School, "name"}}, placeholderName);
    pick("school_code", {{School, "school_code"}, {School, "npsn"}});
    // Source order differs by key: here the settings come first, while for `custom_domain` the
    // school does.
    pick("acronym", {{Settings, "school_abbreviation"}, {School, "acronym"}});
    pick("subdomain", {{School, "subdomain"}, {School, "school_slug"}});
    pick("custom_domain", {{School, "custom_domain"}, {Settings, "custom_domain"}});
    pick("level", {{School, "level"}}, QStringLiteral("SMP/MTs"));
    pick("status_lembaga", {{School, "status"}}, QStringLiteral("Negeri"));
    pick("established_year", {{School, "established_year"}, {Settings, "established_year"}});
    pick("tagline", {{Settings, "school_tagline"}, {School, "motto"}});
    pick("address", {{School, "address"}});
    pick("village", {{School, "village"}, {Settings, "village"}});
    pick("district", {{School, "district"}, {Settings, "district"}});
    pick("state", {{School, "state"}, {School, "city"}, {Settings, "state"}});
    pick("province", {{School, "province"}, {Settings, "province"}});
    pick("phone", {{School, "phone"}});
    pick("email", {{School, "email"}});
    pick("website", {{School, "website"}});
    pick("logo_url", {{School, "logo_url"}});
    pick("regency_logo_url", {{School, "regency_logo_url"}, {Settings, "regency_logo_url"}});
    pick("favicon_url", {{School, "favicon_url"}, {Settings, "favicon_url"}});
    pick("letter_header", {{Settings, "letter_header"}, {School, "kop_line1"}});
    pick("principal_name", {{Settings, "headmaster_name"}, {School, "principal_name"}});
    pick("principal_nip", {{Settings, "headmaster_nip"}, {School, "principal_nip"}});
    return merged;
}

// Stricter than the name lookup in mergeSchoolSettings: a number or a text of blanks is no name
// here.
bool namesASchool(const QJsonObject &school)
{
    for (const char *key : {"school_name", "name"}) {
        const QJsonValue name = school.value(QLatin1String(key));
        if (name.isString() && !name.toString().trimmed().isEmpty())
            return true;
    }
    return false;
}

namespace {

// Text is measured in UTF-16 units and byte arrays in bytes; other types, nested lists and maps
// included, count as 0. A value of exactly 4,194,304 still passes.
bool oversized(const QVariant &value)
{
    const qsizetype size = value.typeId() == QMetaType::QString      ? value.toString().size()
                           : value.typeId() == QMetaType::QByteArray ? value.toByteArray().size()
                                                                    : 0;
    return size > kFieldLimitChars;
}

} // namespace

// A QVariantMap iterates in key order, so "first" means alphabetically first. To find further
// ones, remove the reported key and ask again.
std::optional<QString> oversizedField(const QVariantMap &row)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (oversized(it.value()))
            return it.key();
    }
    return std::nullopt;
}

bool holdsOversizedValue(const QVariantList &values)
{
    return std::any_of(values.cbegin(), values.cend(), [](const QVariant &value) { return oversized(value); });
}

// Built once on first use, which the language makes thread-safe, and not deleted, so no static
// destructor waits for its threads at exit.
QThreadPool &answerReaders()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setObjectName(QStringLiteral("velto-answers"));
        return p;
    }();
    return *pool;
}

} // namespace velto::sync_json
