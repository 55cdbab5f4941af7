/*
 * Reads the school profile from a row or a server object through one fromMap, and writes it back
 * as a row. Many fields are looked up under more than one key on reading, but toMap writes just
 * one key for each, so a profile that came in with other spellings is stored under the uniform
 * column names.
 */
#include "models/school_model.h"

#include "core/support/dates.h"
#include "core/support/json_read.h"

namespace velto {

using namespace read;

SchoolModel SchoolModel::fromMap(const QVariantMap &m)
{
    const auto one = [&m](const char *key) { return text(m.value(QLatin1String(key))); };
    // The order of the two keys matters: the first is the preferred one and the second only a
    // fallback.
    const auto either = [&m](const char *a, const char *b) {
        return text(first(m, {QLatin1String(a), QLatin1String(b)}));
    };
    SchoolModel s;
    // A missing or unreadable id becomes 0, the same value a newly built profile has.
    s.id = lenientInt(m.value(QStringLiteral("id"))).value_or(0);
    s.name = textOr(first(m, {QStringLiteral("name"), QStringLiteral("school_name")}), defaultName());
    s.schoolCode = either("school_code", "npsn");
    s.acronym = either("acronym", "school_abbreviation");
    s.subdomain = either("subdomain", "school_slug");
    s.customDomain = one("custom_domain");
    // The field is optional, yet reading fills it in, as it does statusLembaga below; either can
    // be unset only by a caller.
    s.level = text(m.value(QStringLiteral("level"))).value_or(QStringLiteral("SMP/MTs"));
    s.statusLembaga = either("status_lembaga", "status").value_or(QStringLiteral("Negeri"));
    s.establishedYear = one("established_year");
    s.tagline = text(first(m, {QStringLiteral("tagline"), QStringLiteral("school_tagline"),
                               QStringLiteral("motto")}));
    s.address = one("address");
    s.village = one("village");
    s.district = one("district");
    // The city stands in when the source has no state.
    s.state = either("state", "city");
    s.province = one("province");
    s.phone = one("phone");
    s.email = one("email");
    s.website = one("website");
    s.logoUrl = one("logo_url");
    s.regencyLogoUrl = one("regency_logo_url");
    s.faviconUrl = one("favicon_url");
    // This and letterHeader below read the same two keys in opposite order. Given kop_line1 "A"
    // and letter_header "B", each field gets its own text; given only one of the keys, both fields
    // get that text.
    s.kopLine1 = either("kop_line1", "letter_header");
    s.kopLine2 = one("kop_line2");
    s.letterHeader = either("letter_header", "kop_line1");
    s.principalName = either("principal_name", "headmaster_name");
    s.principalNip = either("principal_nip", "headmaster_nip");
    s.apiToken = one("api_token");
    return s;
}

SchoolModel SchoolModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap SchoolModel::toMap() const
{
    QVariantMap r;
    // The id is written even when it is 0, unlike in the staff and student models, which leave an
    // unset id out.
    r.insert(QStringLiteral("id"), id);
    r.insert(QStringLiteral("name"), name);
    r.insert(QStringLiteral("school_code"), orNull(schoolCode));
    r.insert(QStringLiteral("acronym"), orNull(acronym));
    r.insert(QStringLiteral("subdomain"), orNull(subdomain));
    r.insert(QStringLiteral("custom_domain"), orNull(customDomain));
    r.insert(QStringLiteral("level"), orNull(level));
    r.insert(QStringLiteral("status_lembaga"), orNull(statusLembaga));
    r.insert(QStringLiteral("established_year"), orNull(establishedYear));
    r.insert(QStringLiteral("tagline"), orNull(tagline));
    r.insert(QStringLiteral("address"), orNull(address));
    r.insert(QStringLiteral("village"), orNull(village));
    r.insert(QStringLiteral("district"), orNull(district));
    r.insert(QStringLiteral("state"), orNull(state));
    r.insert(QStringLiteral("province"), orNull(province));
    r.insert(QStringLiteral("phone"), orNull(phone));
    r.insert(QStringLiteral("email"), orNull(email));
    r.insert(QStringLiteral("website"), orNull(website));
    r.insert(QStringLiteral("logo_url"), orNull(logoUrl));
    r.insert(QStringLiteral("regency_logo_url"), orNull(regencyLogoUrl));
    r.insert(QStringLiteral("favicon_url"), orNull(faviconUrl));
    r.insert(QStringLiteral("kop_line1"), orNull(kopLine1));
    // letterHeader has no column. After a profile is stored and read again, it takes the text of
    // kop_line1.
    r.insert(QStringLiteral("kop_line2"), orNull(kopLine2));
    r.insert(QStringLiteral("principal_name"), orNull(principalName));
    r.insert(QStringLiteral("principal_nip"), orNull(principalNip));
    r.insert(QStringLiteral("api_token"), orNull(apiToken));
    // The model has no field that carries this time, so each call puts in a new stamp.
    r.insert(QStringLiteral("created_at"), dates::changeStamp());
    return r;
}

} // namespace velto
