#pragma once

#include <QString>

namespace velto {

// Text helpers of the letter templates.
class HtmlTemplateService
{
public:
    static HtmlTemplateService &instance();

    // "2025-03-05" or "2025-03-05 08:30:00" → "5 Maret 2025"; "-" for an
    // empty text; a text that is no ISO date comes back unchanged.
    QString formatIndonesianDate(const QString &text) const;

private:
    HtmlTemplateService() = default;
};

} // namespace velto
