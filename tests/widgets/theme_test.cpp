#include <gtest/gtest.h>

#include "widgets/theme.h"

#include <QApplication>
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
