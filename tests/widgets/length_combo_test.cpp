/*
 * Compares LengthCombo with a QComboBox that is set to a minimum contents length, and checks that
 * its popup list is made late. In the first test both boxes get the same entries, placeholder and
 * font and must then agree in their size hints and width. The second test shows and measures a
 * filled box, and expects the list view to exist only after showPopup.
 */
#include "widget_fixture.h"

#include "widgets/length_combo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using velto::LengthCombo;

// The number of characters is the minimum length given to both boxes; the other fields change what
// could influence their size.
struct ComboCase
{
    const char *what;
    int characters;
    QStringList items;
    bool withIcon = false;
    QString placeholder = {};
    bool bold = false;
};

// Sizes as Qt's own policy gives them, in the themed window, for a table of
// contents that would move a box sized by its entries.
class LengthComboTest : public WidgetTest
{
};

TEST_F(LengthComboTest, AnswersTheSizesOfQtsMinimumLengthPolicy)
{
    const QString longName = QStringLiteral("Kelas Unggulan Bilingual Internasional 7A");
    const QList<ComboCase> cases{
        {"empty", 12, {}},
        {"short entries", 12, {QStringLiteral("Semua Kelas"), QStringLiteral("7A")}},
        {"an entry longer than the length", 12, {QStringLiteral("Semua Kelas"), longName}},
        {"entries with icons", 14, {QStringLiteral("7A"), QStringLiteral("7B")}, true},
        {"a placeholder wider than the length", 4, {}, false, QStringLiteral("Pilih rombel atau kelas dulu")},
        {"a bold font", 12, {QStringLiteral("Semua Kelas")}, false, {}, true},
    };
    auto *column = new QVBoxLayout(window.get());
    for (const ComboCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto *ours = new LengthCombo(c.characters, window.get());
        auto *qts = new QComboBox(window.get());
        qts->setMinimumContentsLength(c.characters);
        // Under this policy the size comes from the character count plus room for an icon, so long
        // entries do not widen the box.
        qts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Filling both boxes in one loop keeps their contents equal, so a difference in size can
        // come only from the class.
        for (QComboBox *box : {static_cast<QComboBox *>(ours), qts}) {
            for (const QString &item : c.items) {
                if (c.withIcon)
                    box->addItem(box->style()->standardIcon(QStyle::SP_DirIcon), item);
                else
                    box->addItem(item);
            }
            box->setPlaceholderText(c.placeholder);
            if (c.bold) {
                QFont font = box->font();
                font.setBold(true);
                box->setFont(font);
            }
            // Both boxes share one column, so the layout gives them its width under the same
            // conditions.
            column->addWidget(box);
        }
        window->show();
        EXPECT_EQ(ours->sizeHint(), qts->sizeHint());
        EXPECT_EQ(ours->minimumSizeHint(), qts->minimumSizeHint());
        EXPECT_EQ(ours->width(), qts->width());
    }
}

TEST_F(LengthComboTest, BuildsItsListOnlyWhenOpened)
{
    auto *combo = new LengthCombo(12, window.get());
    combo->addItems({QStringLiteral("Semua Kelas"), QStringLiteral("7A"), QStringLiteral("7B")});
    combo->setCurrentIndex(1);
    combo->show();
    (void)combo->sizeHint();
    // Showing the box and asking for its size come before this check, as either could have built
    // the list.
    EXPECT_EQ(combo->findChild<QAbstractItemView *>(), nullptr);

    combo->showPopup();
    auto *list = combo->findChild<QAbstractItemView *>();
    ASSERT_NE(list, nullptr);
    // The entries were added before the list existed, and opening it must still show all three.
    EXPECT_EQ(list->model()->rowCount(), 3);
    combo->hidePopup();
    // Opening and closing without a choice keeps the entry selected at index 1.
    EXPECT_EQ(combo->currentText(), QStringLiteral("7A"));
}

} // namespace
