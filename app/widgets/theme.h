#pragma once

// The one look of the program: colours derived from the brand blue, the
// "Segoe UI" font with Linux fallbacks, and a style sheet for the stock
// widgets. Screens read colours from here instead of spelling hex codes.

#include <QColor>
#include <QFont>
#include <QList>
#include <QLatin1String>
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
    QColor pink;               // the female mark of the promotion list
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
// A light wash of `c` over white (an accented card).
QColor wash(const QColor &c);

// Widgets are styled by the sheet through two dynamic properties: "role",
// what the widget is, and "tone", the colour of its text. Both are set only
// through the setters below, so the sheet and the code name the same values.
#define VELTO_THEME_ROLES(X)                                                                                          \
    /* push buttons */                                                                                               \
    X(primary) X(hero) X(outlined) X(text) X(danger) X(success) X(violet) X(orange) X(link) X(option) X(segment)    \
    X(modeTab) X(navPill) X(tab) X(menuEntry) X(onDark)                                                             \
    /* tool buttons */                                                                                               \
    X(icon) X(onPrimary) X(ribbon) X(ribbonTab) X(fileTab) X(toggle)                                                \
    /* fields and lists */                                                                                           \
    X(field) X(sheetField) X(cardGrid) X(clear)                                                                     \
    /* frames and bars */                                                                                            \
    X(page) X(card) X(segmentBar) X(sidePanel) X(subscription) X(banner) X(panel) X(menuPanel) X(box) X(errorBox)   \
    X(offer) X(dropZone) X(line) X(hline) X(divider) X(lineOnPrimary) X(listRow) X(titleBar) X(toolbar) X(tabBar)   \
    X(statusBar) X(userChip)                                                                                        \
    /* labels */                                                                                                     \
    X(emblem) X(cardTitle) X(dialogTitle) X(heading) X(fieldError) X(ribbonCaption) X(affix) X(note) X(notice)      \
    X(circleBadge) X(badge) X(spark) X(chip)

#define VELTO_THEME_TONES(X)                                                                                          \
    X(secondary) X(muted) X(error) X(success) X(amber) X(orange) X(violet) X(primary) X(onSurface) X(onPrimary)

#define VELTO_THEME_ENUM_ENTRY(name) name,
enum class Role { none, VELTO_THEME_ROLES(VELTO_THEME_ENUM_ENTRY) };
enum class Tone { none, VELTO_THEME_TONES(VELTO_THEME_ENUM_ENTRY) };
#undef VELTO_THEME_ENUM_ENTRY

// The value the sheet matches ("" for none).
QLatin1String name(Role role);
QLatin1String name(Tone tone);
// Every role and tone but none, in declaration order.
QList<Role> allRoles();
QList<Tone> allTones();
// The roles a push button takes; each has a look of its own when disabled.
QList<Role> buttonRoles();
// The widget's role as set by setRole (none for a widget without one).
Role roleOf(const QWidget *widget);

// The setters restyle the widget when the value changes. The flags "strong"
// (bold text) and "selected" go with them.
void setRole(QWidget *widget, Role role);
void setTone(QWidget *widget, Tone tone);
void setStrong(QWidget *widget, bool strong = true);
void setSelected(QWidget *widget, bool selected);
// Any other flag the sheet matches (e.g. "compact").
void setStyleFlag(QWidget *widget, const char *name, bool on);

// A page's ground in the screen background colour, filled by the widget
// itself rather than by the sheet's page rule. A widget that fills its whole
// rectangle hides what lies beneath it, so the window and a scroll area's
// viewport under it are not filled first; a widget it covers whole is not
// painted at all, so nothing beneath may wait for its own paint event. For a
// widget that covers its rectangle, such as a scroll area's content page.
void setPageGround(QWidget *widget);

} // namespace velto::theme
