#include <gtest/gtest.h>

#include "widgets/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QPalette>
#include <QRegularExpression>

using namespace velto;

TEST(Theme, StyleSheetHasEveryColourFilledIn)
{
    // A placeholder left behind (or eaten by a shorter name) breaks the whole sheet;
    // a marker left on a rule makes the parser drop it.
    for (const theme::Sheet which : {theme::Sheet::whole, theme::Sheet::firstScreens}) {
        const QString sheet = theme::styleSheet(which);
        EXPECT_FALSE(sheet.contains(QLatin1Char('%'))) << sheet.toStdString();
        EXPECT_FALSE(sheet.contains(QLatin1Char('^'))) << sheet.toStdString();
        EXPECT_FALSE(sheet.contains(QRegularExpression(QStringLiteral("#[0-9a-f]{6}[A-Za-z]")))) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(theme::css(QColor::fromRgba(theme::kSeed))));
    }
    EXPECT_LT(theme::styleSheet(theme::Sheet::firstScreens).size() * 2, theme::styleSheet(theme::Sheet::whole).size());
}

TEST(Theme, AppliesBrandColourAndSegoeFirstWithLinuxFallbacks)
{
    theme::applyTheme(*qApp);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), theme::kSeed);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFF3F3F3u);
    const QStringList families = QApplication::font().families();
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.first(), "Segoe UI");
    EXPECT_TRUE(families.contains("DejaVu Sans"));
    EXPECT_TRUE(families.contains("Liberation Sans"));
}

namespace {

QColor centreOf(QWidget &w)
{
    w.ensurePolished();
    w.resize(w.sizeHint().expandedTo(QSize(120, 32)));
    const QImage image = w.grab().toImage();
    return image.pixelColor(6, image.height() / 2); // inside the padding, off the text
}

} // namespace

// A button that cannot be pressed looks so, whatever its role's colour.
TEST(Theme, DisabledRoleButtonsPaintAsDisabled)
{
    theme::applyTheme(*qApp);
    for (const char *role : {"primary", "danger", "success", "orange", "violet"}) {
        QPushButton enabled(QStringLiteral("Hapus Surat Lokal"));
        enabled.setProperty("role", QString::fromLatin1(role));
        QPushButton disabled(QStringLiteral("Hapus Surat Lokal"));
        disabled.setProperty("role", QString::fromLatin1(role));
        disabled.setEnabled(false);
        const QColor on = centreOf(enabled);
        const QColor off = centreOf(disabled);
        EXPECT_GT(on.hsvSaturation(), 80) << role;
        EXPECT_LT(off.hsvSaturation(), 40) << role << " is drawn " << off.name().toStdString();
    }
}

// The agenda's badges have a rule of their own: a tinted, rounded chip.
TEST(Theme, ChipLabelsAreTinted)
{
    theme::applyTheme(*qApp);
    QWidget page;
    page.setProperty("role", QStringLiteral("page"));
    auto *chip = new QLabel(QStringLiteral("Standar Buku Agenda: 50 Surat / Halaman"), &page);
    chip->setProperty("role", QStringLiteral("chip"));
    page.ensurePolished();
    chip->ensurePolished();
    chip->resize(chip->sizeHint());
    const QImage image = chip->grab().toImage();
    const QColor inside = image.pixelColor(5, image.height() / 2); // in the padding, left of the text
    EXPECT_EQ(inside.rgb(), theme::palette().primaryContainer.rgb()) << inside.name().toStdString();
    EXPECT_GE(chip->sizeHint().height(), QLabel(chip->text()).sizeHint().height() + 6); // padded
}
