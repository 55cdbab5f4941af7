#include "widgets/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace velto::theme {

QColor tone(const QColor &seed, int t)
{
    const QColor hsl = seed.toHsl();
    const qreal lightness = std::clamp(t, 0, 100) / 100.0;
    // Very light and very dark tones lose saturation, as tonal palettes do.
    const qreal sat = hsl.hslSaturationF() * (t > 90 || t < 10 ? 0.6 : 1.0);
    return QColor::fromHslF(std::max<qreal>(hsl.hslHueF(), 0), sat, lightness);
}

const Palette &palette()
{
    static const Palette p = [] {
        const QColor seed = QColor::fromRgba(kSeed);
        Palette c;
        c.primary = seed;
        c.onPrimary = Qt::white;
        c.primaryContainer = tone(seed, 92);
        c.onPrimaryContainer = tone(seed, 12);
        c.surface = Qt::white;
        c.onSurface = QColor(0x1A, 0x1C, 0x1E);
        c.onSurfaceVariant = QColor(0x5F, 0x63, 0x68);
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
        c.amber = QColor(0xFF, 0xA0, 0x00);
        c.amberContainer = QColor(0xFF, 0xF8, 0xE1);
        c.orange = QColor(0xE6, 0x4A, 0x19);
        c.grey = QColor(0x9E, 0x9E, 0x9E);
        c.neutralSnackbar = QColor(0x32, 0x32, 0x32);
        return c;
    }();
    return p;
}

QFont appFont(qreal pointSize)
{
    QFont font;
    // Segoe UI on Windows; metric-friendly sans fonts elsewhere.
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QString css(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString styleSheet()
{
    const Palette &p = palette();
    QString s = QStringLiteral(R"(
QToolTip { color: white; background: #424242; border: none; padding: 4px 6px; }
QDialog { background: %surface; }
QPushButton {
  background: %primary; color: %onPrimary; border: none; border-radius: 6px;
  padding: 6px 16px; min-height: 20px; font-weight: 600;
}
QPushButton:hover { background: %primaryHover; }
QPushButton:pressed { background: %primaryPressed; }
QPushButton:disabled { background: %outlineVariant; color: %grey; }
QPushButton:focus { outline: none; border: 2px solid %primaryContainerDark; }
QPushButton[variant="outlined"] { background: transparent; color: %primary; border: 1px solid %outline; }
QPushButton[variant="outlined"]:hover { background: %primaryContainer; }
QPushButton[variant="text"] { background: transparent; color: %primary; }
QPushButton[variant="text"]:hover { background: %primaryContainer; }
QPushButton[variant="destructive"] { background: %error; color: %onError; }
QPushButton[variant="destructive"]:hover { background: %errorHover; }
QPushButton[variant="outlined"]:disabled, QPushButton[variant="text"]:disabled { background: transparent; color: %grey; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDateEdit, QComboBox {
  background: %surface; color: %onSurface; border: 1px solid %outline; border-radius: 6px; padding: 5px 8px;
  selection-background-color: %primary; selection-color: %onPrimary;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDateEdit:focus, QComboBox:focus {
  border: 2px solid %primary; padding: 4px 7px;
}
QLineEdit:disabled, QComboBox:disabled { color: %grey; background: %background; }
QComboBox QAbstractItemView { background: %surface; selection-background-color: %primaryContainer; selection-color: %onSurface; }
QTableView, QTreeView, QListView { background: %surface; border: 1px solid %outlineVariant; border-radius: 6px;
  gridline-color: %outlineVariant; selection-background-color: %primaryContainer; selection-color: %onSurface; }
QHeaderView::section { background: %background; color: %onSurfaceVariant; border: none;
  border-bottom: 1px solid %outlineVariant; padding: 6px; font-weight: 600; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: %outlineVariant; border-radius: 5px; min-height: 24px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: %outlineVariant; border-radius: 5px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QProgressBar { background: %outlineVariant; border: none; border-radius: 4px; height: 8px; text-align: center; }
QProgressBar::chunk { background: %primary; border-radius: 4px; }
)");
    const QColor primary = p.primary;
    const QList<std::pair<QString, QColor>> vars = {
        {QStringLiteral("%primaryContainerDark"), tone(primary, 75)},
        {QStringLiteral("%primaryContainer"), p.primaryContainer},
        {QStringLiteral("%primaryHover"), tone(primary, 35)},
        {QStringLiteral("%primaryPressed"), tone(primary, 28)},
        {QStringLiteral("%primary"), primary},
        {QStringLiteral("%onPrimary"), p.onPrimary},
        {QStringLiteral("%surface"), p.surface},
        {QStringLiteral("%onSurfaceVariant"), p.onSurfaceVariant},
        {QStringLiteral("%onSurface"), p.onSurface},
        {QStringLiteral("%outlineVariant"), p.outlineVariant},
        {QStringLiteral("%outline"), p.outline},
        {QStringLiteral("%background"), p.background},
        {QStringLiteral("%errorHover"), p.error.darker(115)},
        {QStringLiteral("%error"), p.error},
        {QStringLiteral("%onError"), p.onError},
        {QStringLiteral("%grey"), p.grey},
    };
    // Longer names first, so "%primaryContainer" is not eaten by "%primary".
    for (const auto &[name, colour] : vars)
        s.replace(name, css(colour));
    return s;
}

void applyTheme(QApplication &app)
{
    const Palette &p = palette();
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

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
    pal.setColor(QPalette::ToolTipBase, QColor(0x42, 0x42, 0x42));
    pal.setColor(QPalette::ToolTipText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, p.grey);
    pal.setColor(QPalette::Mid, p.outlineVariant);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, p.grey);
    app.setPalette(pal);
    app.setFont(appFont());
    app.setStyleSheet(styleSheet());
}

} // namespace velto::theme
