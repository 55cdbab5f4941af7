/*
 * Drives the small controls and the confirmation dialog with simulated mouse and key input, then
 * checks their state, signals and drawn pixels. The dialog tests share one path: ask returns a
 * task, openDialog finds the window it opened, the test answers it by click, key or deletion of
 * the parent, and await reads the answer from the task. The task has to be kept until then, since
 * it carries the result.
 */
#include "widget_fixture.h"

#include <ostream>

#include "support/await.h"
#include "widgets/chip.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/ribbon_button.h"
#include "widgets/switch.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include "support/find_child.h"

using velto::ConfirmationDialog;
using velto::test::spin;

namespace {

class ControlsTest : public WidgetTest
{
};

TEST_F(ControlsTest, SwitchTogglesByClickSpaceAndEnterButNotWhenDisabled)
{
    auto *sw = new velto::Switch(QStringLiteral("Notifikasi"), window.get());
    sw->show();
    QSignalSpy toggled(sw, &QAbstractButton::toggled);
    EXPECT_FALSE(sw->isChecked());

    // The point is 4 pixels from the right edge at half height, so this click shows that the label
    // belongs to the clickable area.
    QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(sw->width() - 4, sw->height() / 2)); // on the label
    EXPECT_TRUE(sw->isChecked());
    sw->setFocus();
    QTest::keyClick(sw, Qt::Key_Space);
    EXPECT_FALSE(sw->isChecked());
    QTest::keyClick(sw, Qt::Key_Return);
    EXPECT_TRUE(sw->isChecked());
    // Click on, Space off, Return on makes three signals. The count would also catch a key press
    // that toggles twice and so ends in the right state by chance.
    EXPECT_EQ(toggled.count(), 3);

    sw->setEnabled(false);
    QTest::mouseClick(sw, Qt::LeftButton);
    QTest::keyClick(sw, Qt::Key_Return);
    EXPECT_TRUE(sw->isChecked());
    EXPECT_EQ(toggled.count(), 3);
}

TEST_F(ControlsTest, RibbonButtonWithoutActionIsGreyAndInert)
{
    int runs = 0;
    velto::RibbonGroup group(QStringLiteral("Navigasi 50 Surat"));
    // No action is passed here, so the button starts disabled and the click on it below adds
    // nothing: runs is 1 from the other button alone.
    auto *prev = group.addButton(velto::icons::standard(QStyle::SP_ArrowBack), QStringLiteral("Hal. Sblmnya"));
    auto *next = group.addButton(velto::icons::standard(QStyle::SP_ArrowForward), QStringLiteral("Hal. Berikut"),
                                 [&] { ++runs; });
    group.show();
    EXPECT_EQ(group.caption(), "Navigasi 50 Surat");
    EXPECT_EQ(group.buttons().size(), 2);
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_EQ(prev->toolTip(), "Hal. Sblmnya");
    QTest::mouseClick(prev, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    // Adding 10 instead of 1 tells which action ran: 1 from before plus 10 gives 11.
    prev->setAction([&] { runs += 10; });
    EXPECT_TRUE(prev->isEnabled());
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(runs, 11);
    // An empty function takes the action away again and puts the button in the same disabled state
    // as one made without an action.
    next->setAction({});
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(ControlsTest, SelectableChipTogglesAndPillShowsPlainText)
{
    velto::Chip chip(QStringLiteral("H-7"));
    chip.setCheckable(true);
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_TRUE(chip.isChecked());
    chip.setEnabled(false);
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_TRUE(chip.isChecked());

    // With automatic format detection the tags would turn into bold text; plain format shows them
    // as typed.
    velto::Pill pill(QStringLiteral("<b>LUNAS</b>"), velto::theme::palette().success);
    EXPECT_EQ(pill.textFormat(), Qt::PlainText);
}

// Chips and pills keep each look they drew: a change of state, colour or
// text must still show, and a text that reads like a placeholder ("%1")
// must not fold two looks into one.
TEST_F(ControlsTest, KeptLooksOfChipsAndPillsFollowEveryChange)
{
    const auto look = [](QWidget *w) { return w->grab().toImage(); };
    auto *chip = new velto::Chip(QStringLiteral("H-7"), window.get());
    chip->setCheckable(true);
    // The size is set once and kept for each picture, so differences between the images come from
    // the drawing and not from their dimensions.
    chip->resize(chip->sizeHint());
    chip->show();
    const QImage rest = look(chip);
    chip->setChecked(true);
    const QImage checked = look(chip);
    chip->setEnabled(false);
    const QImage disabled = look(chip);
    chip->setEnabled(true);
    chip->setChecked(false);
    chip->setColor(velto::theme::palette().error);
    const QImage recoloured = look(chip);
    EXPECT_NE(rest, checked);
    EXPECT_NE(checked, disabled);
    EXPECT_NE(rest, recoloured);
    // This relies on primary being the colour a new chip starts with: unchecked, enabled and
    // primary again is the state of the first picture.
    chip->setColor(velto::theme::palette().primary);
    EXPECT_EQ(look(chip), rest) << "the same state draws the same look again";

    struct PillCase {
        const char *first;
        const char *second;
    };
    for (const PillCase &c : {PillCase{"Diskon %1", "Diskon %2"}, PillCase{"LUNAS", "BELUM"}}) {
        velto::Pill a(QString::fromUtf8(c.first), velto::theme::palette().violet);
        velto::Pill b(QString::fromUtf8(c.second), velto::theme::palette().violet);
        // Both pills get the larger width and height of the two hints. Images of unequal size
        // would differ anyway and prove nothing about the text.
        const QSize size = a.sizeHint().expandedTo(b.sizeHint());
        a.resize(size);
        b.resize(size);
        EXPECT_NE(look(&a), look(&b)) << c.first << " / " << c.second;
        const QImage violet = look(&a);
        // The pill has already been drawn in violet, so a kept picture that ignored the colour
        // would come back unchanged here.
        a.setColors(velto::theme::palette().success);
        EXPECT_NE(look(&a), violet) << c.first;
    }
}

// Looks up to 20 times, with spin(10) between the tries, because the dialog may open only after
// events have run. The active modal widget is taken first; the search through the top-level
// widgets also finds a visible ConfirmationDialog that is not the active modal one. Returns null
// when none appears, and the callers' qobject_cast passes that null on to their ASSERT_NE.
QDialog *openDialog()
{
    for (int i = 0; i < 20; ++i) {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            return d;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<ConfirmationDialog *>(w); c && c->isVisible())
                return c;
        spin(10);
    }
    return nullptr;
}

// One way to answer the dialog and the result it must give. The name becomes part of the test
// name, where GoogleTest accepts only letters, digits and underscores.
struct AnswerCase {
    const char *name;
    int how; // 0 confirm click, 1 cancel click, 2 Escape, 3 parent deleted
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnswerCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}


class ConfirmationTest : public WidgetTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(ConfirmationTest, AnswersYesOnlyWhenConfirmed)
{
    const AnswerCase c = GetParam();
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Hapus Siswa");
    // As rich text "<Budi>" would be read as a tag and vanish from the question, which is why the
    // label's format is checked below.
    options.message = QStringLiteral("Hapus data <Budi>? Tindakan ini tidak dapat dibatalkan.");
    options.confirmLabel = QStringLiteral("Hapus");
    options.destructive = true;
    auto task = ConfirmationDialog::ask(window.get(), options);
    auto *dialog = qobject_cast<ConfirmationDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(velto::test::child<QLabel>(dialog, "confirmationMessage")->textFormat(), Qt::PlainText);
    EXPECT_EQ(velto::test::child<QPushButton>(dialog, "confirmationConfirm")->text(), "Hapus");
    EXPECT_EQ(velto::test::child<QPushButton>(dialog, "confirmationCancel")->text(), "Batal");
    switch (c.how) {
    case 0:
        QTest::mouseClick(velto::test::child<QPushButton>(dialog, "confirmationConfirm"), Qt::LeftButton);
        break;
    case 1:
        QTest::mouseClick(velto::test::child<QPushButton>(dialog, "confirmationCancel"), Qt::LeftButton);
        break;
    case 2:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case 3:
        // Deletes the dialog's parent while the question is still open. The task must then finish
        // with false instead of waiting for ever, and the dialog pointer must not be used after
        // this.
        window.reset();
        break;
    }
    EXPECT_EQ(velto::test::await(std::move(task), 3000), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, ConfirmationTest,
                         ::testing::Values(AnswerCase{"confirm", 0, true}, AnswerCase{"cancel", 1, false},
                                           AnswerCase{"escape", 2, false}, AnswerCase{"parentGone", 3, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ControlsTest, DestructiveConfirmationIsRedAndEnterCancels)
{
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Hapus Pegawai");
    options.message = QStringLiteral("Yakin?");
    options.confirmLabel = QStringLiteral("Hapus");
    options.destructive = true;
    auto task = ConfirmationDialog::ask(window.get(), options);
    auto *dialog = qobject_cast<ConfirmationDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(velto::test::child<QPushButton>(dialog, "confirmationConfirm")->property("role").toString(), "danger");
    // The cancel button is the default one, so Return answers a destructive question with no.
    EXPECT_TRUE(velto::test::child<QPushButton>(dialog, "confirmationCancel")->isDefault());
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_FALSE(velto::test::await(std::move(task), 3000));
}

TEST_F(ControlsTest, PlainConfirmationConfirmsWithEnter)
{
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Kirim");
    // Neither a label nor the destructive flag is set, so the confirm button falls back to "Ya"
    // and Return means yes, the reverse of the destructive case.
    options.message = QStringLiteral("Kirim sekarang?");
    auto task = ConfirmationDialog::ask(window.get(), options);
    auto *dialog = qobject_cast<ConfirmationDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(velto::test::child<QPushButton>(dialog, "confirmationConfirm")->text(), "Ya");
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(velto::test::await(std::move(task), 3000));
}

TEST_F(ControlsTest, CloseTopDialogRejectsTheEnclosingDialogOnly)
{
    QDialog dialog(window.get());
    auto *inner = new QWidget(&dialog);
    auto *button = new QPushButton(QStringLiteral("Tutup"), inner);
    // Visibility alone would not tell a rejected dialog from an accepted one; the signal's
    // argument does.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // The button sits inside another widget in the dialog, so the search has to climb more than
    // one parent to reach it.
    velto::closeTopDialog(button);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);

    auto *label = new QLabel(window.get());
    velto::closeTopDialog(label); // not in a dialog: the window stays
    velto::closeTopDialog(nullptr);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
