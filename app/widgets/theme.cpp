/*
 * Builds the application's look from one seed colour and a fixed set of companions. applyTheme
 * installs the style, palette, font and style sheet in turn; the sheet's text comes from
 * sheetSource and buttonRules, and buildSheet replaces its %names with the values of sheetColours.
 * Setters such as setRole and setTone write dynamic properties that the sheet's selectors match,
 * so enum names, sheet text and colour table must agree. A start can call applyTheme with the
 * short first-screens sheet and applyWholeStyleSheet later. The palette and both sheets are built
 * once, on first use, and then kept.
 */
#include "widgets/theme.h"

#include "widgets/kept_text.h"
#include "widgets/keyboard_contract.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QDebug>
#include <QFontDatabase>
#include <QHash>
#include <QStringTokenizer>
#include <QThreadPool>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

namespace velto::theme {

// Gives the seed's hue at a lightness of t percent, with t clamped to 0 to 100, so 120 gives
// white. The result is opaque: the seed's alpha is not carried over.
QColor tone(const QColor &seed, int t)
{
    const QColor hsl = seed.toHsl();
    const qreal lightness = std::clamp(t, 0, 100) / 100.0;
    // Very light and very dark tones lose saturation, as tonal palettes do.
    const qreal sat = hsl.hslSaturationF() * (t > 90 || t < 10 ? 0.6 : 1.0);
    // A grey seed has no hue and reports -1; it becomes 0 here, which changes nothing because its
    // saturation is 0 as well.
    return QColor::fromHslF(std::max<qreal>(hsl.hslHueF(), 0), sat, lightness);
}

// Built on the first call, which C++ runs once even when threads race for it, and constant from
// then on, so the returned reference can be kept.
const Palette &palette()
{
    static const Palette p = [] {
        const QColor seed = QColor::fromRgba(kSeed);
        Palette c;
        c.primary = seed;
        c.onPrimary = Qt::white;
        // Container colours pair a light ground with dark text of the same hue. 92 lies above
        // tone()'s limit of 90, so it gets 0.6 of the seed's saturation; 12 is not below 10 and
        // keeps all of it.
        c.primaryContainer = tone(seed, 92);
        c.onPrimaryContainer = tone(seed, 12);
        c.surface = Qt::white;
        c.onSurface = QColor(0x1A, 0x1C, 0x1E);
        c.onSurfaceVariant = QColor(0x5F, 0x63, 0x68);
        // fromRgba reads the alpha first: FF is opaque, followed by 243 in each channel.
        c.background = QColor::fromRgba(0xFFF3F3F3);
        c.outline = QColor(0x8A, 0x8F, 0x96);
        c.outlineVariant = QColor(0xDA, 0xDD, 0xE2);
        c.error = QColor(0xC6, 0x28, 0x28);
        c.onError = Qt::white;
        c.errorContainer = QColor(0xFF, 0xEB, 0xEE);
        c.success = QColor(0x2E, 0x7D, 0x32);
        c.successContainer = QColor(0xE8, 0xF5, 0xE9);
        c.violet = QColor(0x67, 0x3A, 0xB7);
        c.violetContainer = QColor(0xED, 0xE7, 0xF6);
        c.pink = QColor(0xD8, 0x1B, 0x60);
        c.amber = QColor(0xFF, 0xA0, 0x00);
        c.amberContainer = QColor(0xFF, 0xF8, 0xE1);
        c.orange = QColor(0xE6, 0x4A, 0x19);
        c.grey = QColor(0x9E, 0x9E, 0x9E);
        c.neutralSnackbar = QColor(0x32, 0x32, 0x32);
        c.onAmberContainer = QColor(0x5D, 0x40, 0x00);
        c.surfaceTint = QColor(0xF7, 0xF9, 0xFC);
        c.statusBar = QColor(0xE6, 0xE6, 0xE6);
        c.brandDeep = QColor(0x0B, 0x3D, 0x91);
        c.brandLight = QColor(0x42, 0xA5, 0xF5);
        c.tooltip = QColor(0x42, 0x42, 0x42);
        return c;
    }();
    return p;
}

QFont appFont(qreal pointSize)
{
    // A default font starts as the application's current one, so what is not set below, such as
    // the weight, is inherited.
    QFont font;
    // Segoe UI on Windows; metric-friendly sans fonts elsewhere.
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    // The size must be above 0; Qt ignores other values with a warning.
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::SansSerif);
    // Glyphs in their designed shapes and advances, as the documents have
    // them: text lays out alike on both systems and at every density, and
    // no glyph runs its font's hinting program, the largest single cost of
    // drawing text for the first time.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Fills the font database on a pool thread and throws the list away, as the load itself is the
// point. Nothing waits for it here and no result is reported. Call it once a QGuiApplication
// exists, since QFontDatabase needs one.
void preloadFonts()
{
    // Only the font list: font engines are kept per thread, so faces loaded
    // here would not serve the GUI thread, and loading them holds the font
    // database's lock that the first screen waits on.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}

// Writes the colour as #rrggbb, for example #8a8f96 for the palette's outline. Alpha is dropped,
// so the translucent colours stand in the sheet as rgba(...) literals.
QString css(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// Mixes one part colour with eleven parts white, in whole numbers that round down. The violet
// (103, 58, 183) gives (242, 238, 249): its red is (103 + 2805) / 12 = 242.3. A channel of 255
// stays 255, so the result never leaves the valid range.
QColor wash(const QColor &c)
{
    return QColor((c.red() + 255 * 11) / 12, (c.green() + 255 * 11) / 12, (c.blue() + 255 * 11) / 12);
}

namespace {

// The setters below all reach the sheet through here. An unset property is an invalid QVariant and
// differs from false or an empty string, so the first call stores even those. The widget must not
// be null.
void setStyleHook(QWidget *widget, const char *name, const QVariant &value)
{
    // Matching the selectors again is the costly part, so an unchanged value stops here and
    // callers may repeat a call on each refresh.
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // A widget not polished yet reads the property at its first polish; one
    // already polished only sees the change after a re-polish.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // unpolish comes first, so the style lets go of what it worked out under the old value; polish
    // then matches the selectors afresh and update asks for the repaint.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

// The text returned is the enumerator itself: Role::navPill gives "navPill". Renaming an
// enumerator therefore changes the property value, and the selectors in sheetSource must be
// renamed with it.
#define VELTO_THEME_NAME_CASE(Type, entry)                                                                            \
    case Type::entry:                                                                                                \
        return QLatin1String(#entry);
// These forms take one argument because VELTO_THEME_ROLES and VELTO_THEME_TONES hand the macro
// they are given one entry at a time.
#define VELTO_THEME_ROLE_CASE(entry) VELTO_THEME_NAME_CASE(Role, entry)
#define VELTO_THEME_TONE_CASE(entry) VELTO_THEME_NAME_CASE(Tone, entry)
// Ends in a comma so that the entries join into one braced list, where a trailing comma is
// allowed.
#define VELTO_THEME_LIST_ENTRY(Type, entry) Type::entry,
#define VELTO_THEME_ROLE_ENTRY(entry) VELTO_THEME_LIST_ENTRY(Role, entry)
#define VELTO_THEME_TONE_ENTRY(entry) VELTO_THEME_LIST_ENTRY(Tone, entry)

// The result points to a string literal, so it never dangles. none and a value outside the enum
// both give the empty string. As there is no default label, a compiler can warn about an
// enumerator that has no case.
QLatin1String name(Role role)
{
    switch (role) {
    case Role::none:
        break;
        VELTO_THEME_ROLES(VELTO_THEME_ROLE_CASE)
    }
    return QLatin1String("");
}

QLatin1String name(Tone tone)
{
    switch (tone) {
    case Tone::none:
        break;
        VELTO_THEME_TONES(VELTO_THEME_TONE_CASE)
    }
    return QLatin1String("");
}

// Follows the order of the role list and leaves out none: that one has its own case in name(), and
// a second case for it would not compile.
QList<Role> allRoles()
{
    return {VELTO_THEME_ROLES(VELTO_THEME_ROLE_ENTRY)};
}

QList<Tone> allTones()
{
    return {VELTO_THEME_TONES(VELTO_THEME_TONE_ENTRY)};
}

// Reads back what setRole stored by comparing the text with each role's name in turn. A missing
// property reads as an empty string and unknown text matches no name; both give none.
Role roleOf(const QWidget *widget)
{
    const QString value = widget->property("role").toString();
    for (const Role role : allRoles())
        if (value == name(role))
            return role;
    return Role::none;
}

// Role::none stores an empty string and does not remove the property; the sheet's role rules all
// ask for a non-empty name, so they stop matching.
void setRole(QWidget *widget, Role role)
{
    setStyleHook(widget, "role", QString(name(role)));
}

// Independent of the role. A rule may test both, as QLabel[role="notice"][tone="error"] does,
// while the bare *[tone=...] rules near the end of the sheet set just the text colour.
void setTone(QWidget *widget, Tone tone)
{
    setStyleHook(widget, "tone", QString(name(tone)));
}

// A bool property reads as "true" or "false" in a selector, which is why the sheet writes
// [strong="true"].
void setStrong(QWidget *widget, bool strong)
{
    setStyleHook(widget, "strong", strong);
}

void setSelected(QWidget *widget, bool selected)
{
    setStyleHook(widget, "selected", selected);
}

// For attributes without a setter of their own; the sheet tests compact and underlined. The name
// must be spelled as in the sheet, since an attribute that no selector tests changes nothing on
// screen.
void setStyleFlag(QWidget *widget, const char *name, bool on)
{
    setStyleHook(widget, name, on);
}

// Paints the ground through the widget's palette, with no property or sheet rule involved.
// Starting from the widget's own palette keeps its other colours, and without autoFillBackground
// Qt would not fill a plain child widget with the new one.
void setPageGround(QWidget *widget)
{
    QPalette ground = widget->palette();
    // palette() is the theme's function here, not the widget's.
    ground.setColor(QPalette::Window, palette().background);
    widget->setPalette(ground);
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

namespace {

// The push-button roles, one row each: the colours of a button at rest,
// under the pointer and disabled, and its shape. A button that cannot be
// pressed must look so, so every row has a disabled look. An empty cell
// keeps what the plain button rule gives.
struct ButtonRule {
    Role role;
    // Puts "^" before the row's rules, so that buildSheet keeps them in the first screens' sheet
    // too.
    bool firstScreens;
    // The colour cells hold a %name from sheetColours or a literal such as "transparent"; an empty
    // string writes no declaration.
    const char *background;
    const char *text;
    // When empty, no :hover rule is written at all.
    const char *hover;
    const char *disabledBackground;
    const char *disabledText;
    // Finished declarations, each closed by its own semicolon, copied in as they are.
    const char *shape;
};

// A new row is enough to give a role its rest, hover and disabled rules and to list it in
// buttonRoles(); the selected and compact looks are written in sheetSource. Cells must not be
// null, since the code below reads their first character.
constexpr ButtonRule kButtonRules[] = {
    {Role::outlined, false, "transparent", "%primary", "%primaryContainer", "transparent", "%grey",
     "border: 1px solid %outline;"},
    {Role::text, false, "transparent", "%primary", "%primaryContainer", "transparent", "%grey", ""},
    {Role::danger, false, "%error", "%onError", "%errorHover", "%grey", "%onPrimary", ""},
    {Role::primary, true, "%primary", "%onPrimary", "%primaryHover", "%grey", "%onPrimary",
     "font-weight: bold; border: none; border-radius: 6px; padding: 7px 16px;"},
    {Role::hero, true, "%primary", "%onPrimary", "%primaryDarker", "%primaryLighter", "",
     "border: none; border-radius: 8px; font-weight: bold; font-size: 11pt;"},
    {Role::violet, false, "%violet", "%onPrimary", "", "%grey", "%onPrimary",
     "font-weight: bold; border: none; border-radius: 6px; padding: 7px 16px;"},
    {Role::link, true, "transparent", "%primary", "%primaryContainer", "", "%grey",
     "border: none; border-radius: 4px; padding: 6px 12px;"},
    {Role::option, true, "%surface", "%onSurface", "%background", "", "%grey",
     "border: 1px solid %outline; border-radius: 6px; padding: 6px 12px; font-weight: normal;"},
    {Role::success, false, "%success", "%onPrimary", "%successDark", "%grey", "%onPrimary",
     "font-weight: bold; border: none; border-radius: 6px; padding: 7px 16px;"},
    {Role::orange, false, "%orange", "%onPrimary", "", "%grey", "%onPrimary",
     "font-weight: bold; border: none; border-radius: 6px; padding: 7px 16px;"},
    {Role::modeTab, false, "transparent", "%onSurfaceVariant", "", "", "%grey",
     "border: none; border-radius: 6px; padding: 5px 10px;"},
    {Role::segment, false, "%surface", "%onSurface", "", "", "%grey",
     "border: 1px solid %outline; border-radius: 6px; padding: 6px 12px;"},
    {Role::navPill, false, "transparent", "%onSurface", "%background", "", "%grey",
     "border: 1px solid %outlineVariant; border-radius: 16px; padding: 6px 14px; font-weight: 500;"},
    {Role::tab, false, "transparent", "%onSurfaceVariant", "", "", "%grey",
     "border: 1px solid %outlineVariant; border-radius: 6px; padding: 4px 14px;"},
    {Role::menuEntry, false, "transparent", "", "%background", "", "%grey",
     "border: none; border-radius: 8px; text-align: left; padding: 0; min-height: 56px;"},
    {Role::onDark, false, "transparent", "white", "rgba(255,255,255,40)", "", "rgba(255,255,255,120)",
     "font-weight: 700; border: 1px solid rgba(255,255,255,150); border-radius: 4px; padding: 4px 12px;"},
};

// Writes two or three rules for a row, each on its own line with its own mark, because buildSheet
// decides by lines what to keep. The outlined row, for example, starts as
// QPushButton[role="outlined"] { background: transparent; color: %primary; border: 1px solid
// %outline; }. Colours are still names at this point.
QString buttonRules()
{
    QString out;
    for (const ButtonRule &rule : kButtonRules) {
        const QString mark = rule.firstScreens ? QStringLiteral("^") : QString();
        const QString selector = mark + QStringLiteral("QPushButton[role=\"%1\"]").arg(name(rule.role));
        // The two-value arg() fills both places in one pass, so a "%" inside the value is not
        // taken for another placeholder.
        const auto declare = [](const char *property, const char *value) {
            return *value ? QStringLiteral("%1: %2; ").arg(QLatin1String(property), QLatin1String(value)) : QString();
        };
        out += selector + QStringLiteral(" { ") + declare("background", rule.background) + declare("color", rule.text)
            + QLatin1String(rule.shape) + QStringLiteral(" }\n");
        if (*rule.hover)
            out += selector + QStringLiteral(":hover { ") + declare("background", rule.hover) + QStringLiteral("}\n");
        // Written after :hover because both selectors weigh the same, and among equals the later
        // rule wins. It needs no test like the one for hover, as each row fills at least one
        // disabled cell.
        out += selector + QStringLiteral(":disabled { ") + declare("background", rule.disabledBackground)
            + declare("color", rule.disabledText) + QStringLiteral("}\n");
    }
    return out;
}

} // namespace

// Read from the table itself, so a new row shows up here without a second list to maintain.
QList<Role> buttonRoles()
{
    QList<Role> roles;
    for (const ButtonRule &rule : kButtonRules)
        roles.append(rule.role);
    return roles;
}

namespace {

// The sheet with its colours named. A rule whose first line starts with "^"
// styles the first screens (splash, sign-in, start-up error); those rules
// alone make up the sheet those screens start with, so they must need no
// other rule.
QString sheetSource()
{
    // buildSheet reads this by lines, so the layout counts: "^" must be a line's first character,
    // a selector list stays on one line up to its "{", and a rule that spans lines has its only
    // "}" on the last. A "%" always starts a colour name. Order counts too, since the later of two
    // equally specific rules wins: buttonRules() comes before the selected looks, so a selected
    // navPill under the pointer keeps %onSurface and does not turn to the :hover %background.
    return QStringLiteral(R"(
^QToolTip { color: white; background: %tooltip; border: none; padding: 4px 6px; }
QDialog { background: %surface; }
^QPushButton {
  background: %primary; color: %onPrimary; border: none; border-radius: 6px;
  padding: 6px 16px; min-height: 20px; font-weight: 600;
}
^QPushButton:hover { background: %primaryHover; }
^QPushButton:pressed { background: %primaryPressed; }
^QPushButton:disabled { background: %outlineVariant; color: %grey; }
)")
        + buttonRules() + QStringLiteral(R"(
^QPushButton[role="option"][selected="true"][tone="primary"] { background: %primaryContainer; color: %primary; border: 2px solid %primary; font-weight: bold; }
QPushButton[role="option"][selected="true"][tone="violet"] { background: %violetContainer; color: %violet; border: 2px solid %violet; font-weight: bold; }
^QPushButton[role="option"][selected="true"][tone="success"] { background: %successContainer; color: %success; border: 2px solid %success; font-weight: bold; }
QPushButton[role="option"][selected="true"][tone="error"] { background: %errorContainer; color: %error; border: 2px solid %error; font-weight: bold; }
QPushButton[role="option"][compact="true"] { padding: 4px 2px; }
QPushButton[role="text"][compact="true"] { padding: 0px; }
QPushButton[role="modeTab"][selected="true"] { background: %violet; color: %onPrimary; font-weight: bold; }
QPushButton[role="segment"][selected="true"] { color: %onPrimary; font-weight: bold; border: none; }
QPushButton[role="segment"][selected="true"][tone="primary"] { background: %primary; }
QPushButton[role="segment"][selected="true"][tone="secondary"] { background: %onSurfaceVariant; }
QPushButton[role="segment"][selected="true"][tone="violet"] { background: %violet; }
QPushButton[role="segment"][compact="true"] { border-radius: 4px; padding: 6px 4px; font-weight: normal; }
QPushButton[role="segment"][compact="true"][selected="true"] { font-weight: bold; }
QPushButton[role="navPill"][selected="true"] { background: %onSurface; color: %onPrimary; font-weight: bold; border: none; }
QPushButton[role="navPill"][selected="true"][tone="violet"] { background: %violet; }
QPushButton[role="tab"][selected="true"] { background: %violet; color: %onPrimary; font-weight: bold; border: none; }
QPushButton[role="menuEntry"]:focus { background: %background; border: none; }
QToolButton[role="toggle"] { color: %grey; }
QToolButton[role="toggle"][selected="true"] { color: %violet; }
^QToolButton[role="icon"] { border: none; background: transparent; }
QToolButton[role="onPrimary"] { border: none; padding: 4px; border-radius: 4px; }
QToolButton[role="onPrimary"]:hover { background: rgba(255,255,255,40); }
QToolButton[role="onDark"] { color: white; background: transparent; border: none; padding: 2px 6px; }
QToolButton[role="onDark"]:hover { background: rgba(255,255,255,40); border-radius: 4px; }
QToolButton[role="ribbon"] { color: %onSurface; border: none; border-radius: 4px; padding: 4px 6px; }
QToolButton[role="ribbon"]:hover { background: %primaryContainer; }
QToolButton[role="ribbon"]:pressed { background: %primaryTone85; }
QToolButton[role="ribbon"]:disabled { color: %grey; }
QToolButton[role="ribbonTab"] { background: transparent; color: %onSurface; border: none; border-bottom: 3px solid transparent; padding: 0 6px; }
QToolButton[role="ribbonTab"]:hover { background: %background; }
QToolButton[role="ribbonTab"][selected="true"] { background: %background; color: %primary; font-weight: bold; border-bottom: 3px solid %primary; }
QToolButton[role="fileTab"] { background: %primary; color: %onPrimary; font-weight: bold; border: none; padding: 0 12px; }
QToolButton[role="ribbonTab"][compact="true"] { padding: 0 4px; font-size: 8.5pt; }
QToolButton[role="fileTab"][compact="true"] { padding: 0 8px; font-size: 8.5pt; }
^QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDateEdit, QComboBox {
  background: %surface; color: %onSurface; border: 1px solid %outline; border-radius: 6px; padding: 5px 8px;
  selection-background-color: %primary; selection-color: %onPrimary;
}
^QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDateEdit:focus, QComboBox:focus {
  border: 2px solid %primary; padding: 4px 7px;
}
^QLineEdit:disabled, QComboBox:disabled { color: %grey; background: %background; }
^QLineEdit[role="field"] { border: 1px solid %outline; border-radius: 6px; padding: 7px 8px; background: %surface; }
^QLineEdit[role="field"]:focus { border: 2px solid %primary; padding: 6px 7px; }
QTableView, QTreeView, QListView { background: %surface; border: 1px solid %outlineVariant; border-radius: 6px;
  gridline-color: %outlineVariant; selection-background-color: %primaryContainer; selection-color: %onSurface; }
/* Drop-downs open as a list under the box: the popup over it came out too short and hid half the last option. */
^QComboBox { combobox-popup: 0; }
/* The arrow sits inside the rounded box: without a rule the platform drew its own square edge over the border. */
^QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 18px; border: none; background: transparent; }
^QComboBox::down-arrow { image: url(:/theme/combo-arrow.png); width: 10px; height: 6px; }
^QComboBox QAbstractItemView { background: %surface; border: 1px solid %outline; border-radius: 0;
  selection-background-color: %primaryContainer; selection-color: %onSurface; }
^QComboBox QAbstractItemView::item { min-height: 24px; padding: 0 8px; }
QListView[role="cardGrid"] { background: transparent; border: none; }
QHeaderView::section { background: %background; color: %onSurfaceVariant; border: none;
  border-bottom: 1px solid %outlineVariant; padding: 6px; font-weight: 600; }
^QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
^QScrollBar::handle:vertical { background: %outlineVariant; border-radius: 5px; min-height: 24px; }
^QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
^QScrollBar::handle:horizontal { background: %outlineVariant; border-radius: 5px; min-width: 24px; }
^QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
^QScrollArea[role="clear"] { background: transparent; }
QProgressBar { background: %outlineVariant; border: none; border-radius: 4px; height: 8px; text-align: center; }
QProgressBar::chunk { background: %primary; border-radius: 4px; }
QProgressBar[tone="violet"]::chunk { background: %violet; }
QProgressBar[tone="success"]::chunk { background: %success; }
^*[role="page"] { background: %background; }
^QFrame[role="card"] { background: %surface; border: 1px solid %outlineVariant; border-radius: 8px; }
QFrame[role="card"][tone="muted"] { background: %background; }
QFrame[role="segmentBar"] { background: %background; border-radius: 8px; border: none; }
QWidget[role="sidePanel"] { border-right: 1px solid %outlineVariant; }
QFrame[role="card"][tone="violet"] { background: %violetWash; border: 1px solid %violet; }
QFrame[role="card"][tone="success"] { border: 1px solid %success; }
QFrame[role="card"][tone="primary"] { border: 1px solid %primary; }
QFrame[role="card"][tone="amber"] { border: 1px solid %amber; }
QFrame[role="card"][tone="error"] { border: 1px solid %error; }
QFrame[role="subscription"] { border-radius: 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %violet, stop:1 %violetDeep); }
QFrame[role="banner"] { background: %primaryTone20; border: none; }
QFrame[role="banner"] > QLabel { color: %onPrimary; background: transparent; }
^QFrame[role="panel"] { background: %surface; border: 1px solid %outlineVariant; border-radius: 16px; }
QWidget[role="menuPanel"] { background: %surface; border-radius: 12px; }
^QFrame[role="box"] { background: %surfaceTint; border: 1px solid %outlineVariant; border-radius: 10px; }
^QFrame[role="errorBox"] { background: %errorContainer; border: 1px solid %error; border-radius: 8px; }
QFrame[role="offer"] { border: 2px solid %violet; border-radius: 8px; background: %violetContainer; }
QFrame[role="dropZone"] { background: %background; border: 1px dashed %outline; border-radius: 10px; }
/* A box's own labels, not every label below it: that rule would look up each label's every ancestor. */
^QFrame[role="box"] > QLabel, QFrame[role="errorBox"] > QLabel { border: none; background: transparent; }
QFrame[role="line"] { background: %outlineVariant; border: none; }
QFrame[role="hline"] { color: %outlineVariant; }
QFrame[role="divider"] { background: %outline; border: none; }
QFrame[role="lineOnPrimary"] { background: rgba(255,255,255,90); border: none; }
QWidget[role="listRow"] { border-top: 1px solid %outlineVariant; }
QWidget[role="titleBar"] { background: %primary; }
QWidget[role="toolbar"] { background: %surface; border-bottom: 1px solid %outlineVariant; }
QWidget[role="tabBar"] { background: %surface; }
QWidget[role="statusBar"] { background: %statusBar; border-top: 1px solid %outlineVariant; }
QWidget[role="userChip"] { background: rgba(255,255,255,38); border-radius: 12px; }
^QLabel[role="emblem"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %brandDeep, stop:1 %brandLight); border-radius: 16px; border: none; }
^QLabel[role="cardTitle"] { font-weight: 700; font-size: 11pt; background: transparent; }
QLabel[role="dialogTitle"] { font-size: 12pt; font-weight: 700; }
^QLabel[role="heading"] { font-size: 17pt; font-weight: bold; color: %onSurface; border: none; }
^QLabel[role="fieldError"] { color: %error; font-size: 8pt; }
QLabel[role="ribbonCaption"] { color: %grey; font-size: 7.5pt; font-weight: 700; background: transparent; }
QLabel[role="affix"] { background: %background; color: %onSurfaceVariant; border: 1px solid %outlineVariant; padding: 6px 10px; }
QLabel[role="note"] { background: %background; border-radius: 6px; padding: 8px; font-weight: bold; }
QLabel[role="notice"][tone="success"] { background: %successContainer; color: %successDark; border-radius: 6px; padding: 8px; }
QLabel[role="notice"][tone="error"] { background: %errorContainer; color: %error; border-radius: 6px; padding: 8px; }
QLabel[role="notice"][tone="violet"] { background: %violetContainer; color: %violet; border-radius: 6px; padding: 8px; font-weight: bold; }
QLabel[role="notice"][tone="amber"] { background: %amberContainer; color: %onAmberContainer; border-radius: 6px; padding: 8px; }
QLabel[role="circleBadge"] { border: 3px solid %onSurfaceVariant; border-radius: 22px; font-size: 20px; font-weight: bold; color: %onSurfaceVariant; }
QLabel[role="circleBadge"][tone="orange"] { border-color: %orange; color: %orange; }
QLabel[role="badge"] { color: %onPrimary; border-radius: 4px; padding: 1px 6px; font-weight: bold; }
QLabel[role="badge"][tone="amber"] { color: %amber; background: %amberContainer; border-radius: 6px; padding: 3px 6px; }
QLabel[role="spark"] { color: %onPrimary; font-size: 20px; border-radius: 10px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %violet, stop:1 %primary); }
QLabel[role="badge"][tone="primary"] { color: %onPrimary; background: %primary; }
QLabel[role="badge"][tone="secondary"] { color: %onPrimary; background: %onSurfaceVariant; }
QPlainTextEdit[role="sheetField"] { background: transparent; color: %onSurface; border: none;
  border-bottom: 2px solid transparent; border-radius: 0; padding: 0 2px; }
QPlainTextEdit[role="sheetField"][underlined="true"] { border-bottom: 2px solid %outlineVariant; }
QPlainTextEdit[role="sheetField"][tone="secondary"] { color: %onSurfaceVariant; }
QPlainTextEdit[role="sheetField"]:focus { border-bottom: 2px solid %primary; }
QLabel[role="chip"] { background: %primaryContainer; color: %primary; border: 1px solid %outlineVariant; border-radius: 12px; padding: 3px 10px; font-weight: 600; }
^*[tone="secondary"] { color: %onSurfaceVariant; }
^*[tone="muted"] { color: %grey; }
^*[tone="error"] { color: %error; }
^*[tone="success"] { color: %success; }
^*[tone="amber"] { color: %amber; }
^*[tone="orange"] { color: %orange; }
^*[tone="violet"] { color: %violet; }
^*[tone="primary"] { color: %primary; }
^*[tone="onSurface"] { color: %onSurface; }
QLabel[tone="onPrimary"] { color: %onPrimary; background: transparent; }
^*[strong="true"] { font-weight: bold; }
)");
}

// Every colour the sheet names, by its name after the "%".
QHash<QString, QString> sheetColours()
{
    // Names may hold letters and digits only, because buildSheet ends a name at the first other
    // character. A colour used in the sheet needs an entry here, or its %name stays in the text.
    const Palette &p = palette();
    const QColor primary = p.primary;
    // The order of the rows is free, as they are looked up by full name. Shades are derived on the
    // spot: error.darker(115) divides the brightness by 1.15, which takes the brightest channel
    // from 198 to about 172.
    const std::pair<QString, QColor> colours[] = {
        {QStringLiteral("primaryContainerDark"), tone(primary, 75)},
        {QStringLiteral("primaryContainer"), p.primaryContainer},
        {QStringLiteral("primaryTone85"), tone(primary, 85)},
        {QStringLiteral("primaryTone20"), tone(primary, 20)},
        {QStringLiteral("primaryDarker"), primary.darker(115)},
        {QStringLiteral("primaryLighter"), primary.lighter(130)},
        {QStringLiteral("primaryHover"), tone(primary, 35)},
        {QStringLiteral("primaryPressed"), tone(primary, 28)},
        {QStringLiteral("primary"), primary},
        {QStringLiteral("onPrimary"), p.onPrimary},
        {QStringLiteral("surface"), p.surface},
        {QStringLiteral("onSurfaceVariant"), p.onSurfaceVariant},
        {QStringLiteral("onSurface"), p.onSurface},
        {QStringLiteral("outlineVariant"), p.outlineVariant},
        {QStringLiteral("outline"), p.outline},
        {QStringLiteral("background"), p.background},
        {QStringLiteral("errorHover"), p.error.darker(115)},
        {QStringLiteral("error"), p.error},
        {QStringLiteral("onError"), p.onError},
        {QStringLiteral("grey"), p.grey},
        {QStringLiteral("successDark"), p.success.darker(130)},
        {QStringLiteral("successContainer"), p.successContainer},
        {QStringLiteral("success"), p.success},
        {QStringLiteral("violetWash"), wash(p.violet)},
        {QStringLiteral("violetDeep"), p.violet.darker(150)},
        {QStringLiteral("violetContainer"), p.violetContainer},
        {QStringLiteral("violet"), p.violet},
        {QStringLiteral("amber"), p.amber},
        {QStringLiteral("amberContainer"), p.amberContainer},
        {QStringLiteral("onAmberContainer"), p.onAmberContainer},
        {QStringLiteral("orange"), p.orange},
        {QStringLiteral("errorContainer"), p.errorContainer},
        {QStringLiteral("surfaceTint"), p.surfaceTint},
        {QStringLiteral("statusBar"), p.statusBar},
        {QStringLiteral("brandDeep"), p.brandDeep},
        {QStringLiteral("brandLight"), p.brandLight},
        {QStringLiteral("tooltip"), p.tooltip},
    };
    QHash<QString, QString> byName;
    // Converted to text once here, so the many uses of a colour in the sheet share one string. A
    // repeated name would replace the earlier entry.
    for (const auto &[name, colour] : colours)
        byName.insert(name, css(colour));
    return byName;
}

// The sheet with its colours filled in, in one pass over the text. The
// first screens' sheet keeps only the marked rules, in their order, so
// those screens look the same under both sheets.
QString buildSheet(Sheet which)
{
    // Shared by both sheets, so the second one built does not work the colours out again.
    static const QHash<QString, QString> colours = sheetColours();
    // Must outlive the loop, because the line views point into this string.
    const QString source = sheetSource();
    QString out;
    // Leaves room for growth, since a short name such as %grey, five characters, becomes seven. A
    // wrong guess costs a reallocation and nothing else.
    out.reserve(source.size() + source.size() / 8);
    // True between the line that opens a rule and the line that closes it. keep is decided on a
    // rule's first line and holds for the rest of that rule.
    bool inRule = false;
    bool keep = true;
    for (QStringView line : QStringTokenizer(source, u'\n')) {
        if (!inRule) {
            // The mark is cut off for both sheets, since "^" is no part of style sheet syntax.
            const bool marked = line.startsWith(u'^');
            if (marked)
                line = line.mid(1);
            // For the first screens this also drops the sheet's own comments and blank lines,
            // which carry no mark.
            keep = which == Sheet::whole || marked;
            // A rule on one line has both braces and leaves inRule false, so the next line is
            // judged afresh. The plain "^QPushButton {" line has just the opening one, so its two
            // body lines and the "}" follow its decision.
            inRule = line.contains(u'{') && !line.contains(u'}');
        } else if (line.contains(u'}')) {
            // keep stays as it was, so the closing line shares the fate of its rule.
            inRule = false;
        }
        if (!keep)
            continue;
        // Text up to each "%name" goes over as it is; the name becomes its colour.
        for (qsizetype from = 0; from < line.size();) {
            // In "solid %outline;" the mark is at 6 and the name ends before 14: "solid " is
            // copied, "outline" is looked up and "#8a8f96" is written, then the search goes on
            // from the ";".
            const qsizetype mark = line.indexOf(u'%', from);
            if (mark < 0) {
                out += line.sliced(from);
                break;
            }
            out += line.sliced(from, mark - from);
            qsizetype end = mark + 1;
            // Takes the longest run of letters and digits, so %outlineVariant is never read as
            // %outline with a tail.
            while (end < line.size() && line[end].isLetterOrNumber())
                ++end;
            const QStringView name = line.sliced(mark + 1, end - mark - 1);
            const auto found = colours.constFind(name.toString());
            // An unknown name is logged and left in the text, and the rest of the sheet is still
            // built. A lone "%" has an empty name and ends up here too.
            if (found == colours.constEnd()) {
                qWarning().noquote() << "[theme] unknown colour in the style sheet:" << name;
                out += line.sliced(mark, end - mark);
            } else {
                out += *found;
            }
            // end is at least mark + 1, so the loop moves forward even after an empty name.
            from = end;
        }
        out += u'\n';
    }
    return out;
}

} // namespace

// Later calls return a copy that shares the kept string's data, so asking again is cheap.
QString styleSheet(Sheet which)
{
    // Each is built on its first use: a start that never reaches the main
    // window never builds the whole sheet.
    if (which == Sheet::whole) {
        static const QString whole = buildSheet(Sheet::whole);
        return whole;
    }
    static const QString first = buildSheet(Sheet::firstScreens);
    return first;
}

// Sets everything on the application, so widgets created later pick the look up without a call of
// their own. The sheet argument decides how many rules they start with; the style, palette and
// font are the same for both.
void applyTheme(QApplication &app, Sheet sheet)
{
    const Palette &p = palette();
    // If Fusion cannot be created, the current style stays and the rest of the theme still
    // applies. QApplication takes ownership of the style it is given.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(new kept_text::KeptTextStyle(fusion));

    // Repeats the sheet's colours for what Qt paints without a matching rule, so that both agree:
    // Window is the page background, Base the surface of input fields.
    QPalette pal;
    pal.setColor(QPalette::Window, p.background);
    pal.setColor(QPalette::WindowText, p.onSurface);
    pal.setColor(QPalette::Base, p.surface);
    pal.setColor(QPalette::AlternateBase, p.background);
    pal.setColor(QPalette::Text, p.onSurface);
    pal.setColor(QPalette::Button, p.surface);
    pal.setColor(QPalette::ButtonText, p.onSurface);
    pal.setColor(QPalette::Highlight, p.primary);
    pal.setColor(QPalette::HighlightedText, p.onPrimary);
    pal.setColor(QPalette::Link, p.primary);
    pal.setColor(QPalette::ToolTipBase, p.tooltip);
    pal.setColor(QPalette::ToolTipText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, p.grey);
    pal.setColor(QPalette::Mid, p.outlineVariant);
    // Has to follow the calls above: setColor without a group writes every group, the disabled one
    // included, and would overwrite this grey.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, p.grey);
    app.setPalette(pal);
    app.setFont(appFont());
    app.setStyleSheet(styleSheet(sheet));
    // The focus mark is the contract's ring, not a border in the sheet:
    // the role rules below would hide a border and change the button's size.
    keyboard::installContract(app);
}

// Completes a start made with the first screens' sheet. The style, palette and font from
// applyTheme stay as they are, and a second call changes nothing.
void applyWholeStyleSheet()
{
    // Null when no application exists yet or when it is not a QApplication; no sheet is set then.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    const QString &whole = styleSheet(Sheet::whole);
    // Setting a sheet makes Qt polish the existing widgets again even when the text is the same,
    // which the comparison spares.
    if (app && app->styleSheet() != whole)
        app->setStyleSheet(whole);
}

} // namespace velto::theme
