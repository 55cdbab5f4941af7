#include <gtest/gtest.h>

#include "widgets/theme.h"

#include <QApplication>
#include <QPalette>
#include <QRegularExpression>

using namespace velto;

TEST(Theme, StyleSheetHasEveryColourFilledIn)
{
    // A placeholder left behind (or eaten by a shorter name) breaks the whole sheet.
    const QString sheet = theme::styleSheet();
    EXPECT_FALSE(sheet.contains(QLatin1Char('%'))) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QRegularExpression(QStringLiteral("#[0-9a-f]{6}[A-Za-z]")))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(theme::css(QColor::fromRgba(theme::kSeed))));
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
