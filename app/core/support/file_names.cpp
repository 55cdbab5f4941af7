/*
 * Replaces each character that could break or disguise a file name, one for one, then guards the
 * first position.
 */
#include "core/support/file_names.h"

namespace velto::file_names {

bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F
        || u == 0x061C;
}

QString cleanPart(QString text, QChar replacement)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // The reference changes the text in place, so its length stays the same; a/b:c becomes a-b-c
    // with the default replacement.
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c) || isBidiControl(c))
            c = replacement;
    }
    // No hidden file and no "..": the name starts with something else.
    if (text.startsWith(QLatin1Char('.')))
        text[0] = replacement;
    return text;
}

} // namespace velto::file_names
