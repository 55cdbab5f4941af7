#include <gtest/gtest.h>

#include "widgets/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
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
    for (const theme::Role role : {theme::Role::primary, theme::Role::danger, theme::Role::success,
                                   theme::Role::orange, theme::Role::violet}) {
        const std::string name = theme::name(role).data();
        QPushButton enabled(QStringLiteral("Hapus Surat Lokal"));
        theme::setRole(&enabled, role);
        QPushButton disabled(QStringLiteral("Hapus Surat Lokal"));
        theme::setRole(&disabled, role);
        disabled.setEnabled(false);
        const QColor on = centreOf(enabled);
        const QColor off = centreOf(disabled);
        EXPECT_GT(on.hsvSaturation(), 80) << name;
        EXPECT_LT(off.hsvSaturation(), 40) << name << " is drawn " << off.name().toStdString();
    }
}

// The agenda's badges have a rule of their own: a tinted, rounded chip.
TEST(Theme, ChipLabelsAreTinted)
{
    theme::applyTheme(*qApp);
    QWidget page;
    theme::setRole(&page, theme::Role::page);
    auto *chip = new QLabel(QStringLiteral("Standar Buku Agenda: 50 Surat / Halaman"), &page);
    theme::setRole(chip, theme::Role::chip);
    page.ensurePolished();
    chip->ensurePolished();
    chip->resize(chip->sizeHint());
    const QImage image = chip->grab().toImage();
    const QColor inside = image.pixelColor(5, image.height() / 2); // in the padding, left of the text
    EXPECT_EQ(inside.rgb(), theme::palette().primaryContainer.rgb()) << inside.name().toStdString();
    EXPECT_GE(chip->sizeHint().height(), QLabel(chip->text()).sizeHint().height() + 6); // padded
}

// A role or tone the code can set but the sheet never matches paints as the
// plain widget, silently.
TEST(Theme, EveryRoleAndToneHasARule)
{
    const QString sheet = theme::styleSheet(theme::Sheet::whole);
    for (const theme::Role role : theme::allRoles()) {
        const QString selector = QStringLiteral("[role=\"%1\"]").arg(theme::name(role));
        EXPECT_TRUE(sheet.contains(selector)) << selector.toStdString();
    }
    for (const theme::Tone tone : theme::allTones()) {
        const QString selector = QStringLiteral("[tone=\"%1\"]").arg(theme::name(tone));
        EXPECT_TRUE(sheet.contains(selector)) << selector.toStdString();
    }
}

// A page ground paints the page colour itself, and what it covers is not
// filled first: the window under a tab's page was filled whole on every paint.
TEST(Theme, APageGroundPaintsThePageColourAndSparesWhatLiesBeneath)
{
    theme::applyTheme(*qApp);
    struct Counting : QWidget
    {
        int paints = 0;
        void paintEvent(QPaintEvent *) override { ++paints; }
    } under;
    under.resize(300, 200);
    auto *page = new QWidget(&under);
    page->setGeometry(under.rect());
    theme::setPageGround(page);
    under.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&under));
    QCoreApplication::processEvents();
    under.paints = 0;
    under.repaint();
    EXPECT_EQ(under.paints, 0) << "the covered window is painted beneath the page";
    const QImage image = page->grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 100).rgb(), theme::palette().background.rgb());
}

// The setters store the names the sheet matches, and read back.
TEST(Theme, RoleNamesRoundTrip)
{
    QLabel label;
    for (const theme::Role role : theme::allRoles()) {
        theme::setRole(&label, role);
        EXPECT_EQ(label.property("role").toString(), theme::name(role));
        EXPECT_EQ(theme::roleOf(&label), role) << theme::name(role).data();
    }
    theme::setRole(&label, theme::Role::none);
    EXPECT_EQ(theme::roleOf(&label), theme::Role::none);
}

namespace {

QImage pictureOf(theme::Role role, bool enabled)
{
    QWidget page;
    theme::setRole(&page, theme::Role::page);
    auto *button = new QPushButton(QStringLiteral("Simpan Data"), &page);
    theme::setRole(button, role);
    button->setEnabled(enabled);
    page.ensurePolished();
    button->ensurePolished();
    button->resize(button->sizeHint().expandedTo(QSize(120, 32)));
    return button->grab().toImage();
}

} // namespace

// Every button role looks other when it cannot be pressed.
TEST(Theme, EveryButtonRoleHasADisabledLook)
{
    theme::applyTheme(*qApp);
    const QList<theme::Role> roles = theme::buttonRoles();
    for (const theme::Role role : {theme::Role::primary, theme::Role::danger, theme::Role::success,
                                   theme::Role::outlined, theme::Role::text, theme::Role::link}) {
        EXPECT_TRUE(roles.contains(role)) << theme::name(role).data();
    }
    for (const theme::Role role : roles) {
        EXPECT_NE(pictureOf(role, true), pictureOf(role, false)) << theme::name(role).data();
    }
}
