#pragma once

// The one look of the program: colours derived from the brand blue, the
// "Segoe UI" font with Linux fallbacks, and a style sheet for the stock
// widgets. Screens read colours from here instead of spelling hex codes.

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace velto::theme {

inline constexpr QRgb kSeed = 0xFF0078D4;

struct Palette {
    QColor primary;            // brand blue: title bar, FILE tab, enabled ribbon icons
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor surface;            // cards and dialogs
    QColor onSurface;
    QColor onSurfaceVariant;   // secondary text
    QColor background;         // behind the cards
    QColor outline;
    QColor outlineVariant;     // thin separators and card borders
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor success;
    QColor successContainer;
    QColor violet;
    QColor violetContainer;
    QColor amber;
    QColor amberContainer;
    QColor orange;             // deep orange: offline, staff account failures
    QColor grey;               // disabled icons and captions
    QColor neutralSnackbar;
    QColor onAmberContainer;   // text on amberContainer
    QColor surfaceTint;        // the sign-in server box
    QColor statusBar;          // the shell's status bar
    QColor brandDeep;          // the sign-in emblem's gradient
    QColor brandLight;
    QColor tooltip;
};

// A tone (0 black … 100 white) of the given colour's hue, Material style.
QColor tone(const QColor &seed, int tone);

const Palette &palette();
QFont appFont(qreal pointSize = 9.5);

// Loads the font list on a worker, so the first screen does not wait for
// it on the UI thread.
void preloadFonts();

// The first screens (splash, sign-in, start-up error) need a small part of
// the sheet; the program starts with that part, which parses and matches
// in a fraction of the time, and takes the whole sheet for the main window.
enum class Sheet { firstScreens, whole };
QString styleSheet(Sheet which = Sheet::whole);

// Palette, font, style and style sheet for the whole process.
void applyTheme(QApplication &app, Sheet sheet = Sheet::whole);
// The whole sheet, when the process has only the first screens' part.
void applyWholeStyleSheet();

// "#rrggbb" for style sheets.
QString css(const QColor &c);

// Widgets are styled by the sheet through two dynamic properties:
//   role: what the widget is ("primary", "violet", "danger", "outlined", "text", "link", "option",
//         "segment", "tab", "field", "card", "box", "errorBox", "panel", "page", "line", "badge",
//         "notice", "cardTitle", "dialogTitle", "fieldError", …)
//   tone: the colour of its text ("secondary", "muted", "error", "success", "amber", "violet",
//         "primary", "onSurface", "onPrimary")
// and the flags "strong" (bold text) and "selected". These setters restyle
// the widget when the value changes.
void setRole(QWidget *widget, const QString &role);
void setTone(QWidget *widget, const QString &tone);
void setStrong(QWidget *widget, bool strong = true);
void setSelected(QWidget *widget, bool selected);
// Any other flag the sheet matches (e.g. "compact").
void setStyleFlag(QWidget *widget, const char *name, bool on);

} // namespace velto::theme
