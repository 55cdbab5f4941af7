/*
 * Checks the builders of form inputs: which editor a field gets, how its text is read and written,
 * how a caption names the input for screen readers, and which value a class entry carries. The
 * tests put the built widgets into the fixture's window, let the event loop run so that they are
 * laid out, and then look at geometry, text and the accessibility interface. The class entry test
 * needs no window, as it compares values only.
 */
#include "widget_fixture.h"

#include "support/accessibility.h"
#include "widgets/form_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;

namespace {

class RecordFormFieldsTest : public WidgetTest
{
};

TEST_F(RecordFormFieldsTest, TextFieldIsOneLineOrABoxAndKeepsItsText)
{
    auto *column = new QVBoxLayout(window.get());
    // Made without a parent; the field takes it over, as the parentWidget check below shows.
    auto *suffix = new QToolButton;
    suffix->setText(QStringLiteral("Kalender"));
    auto *line = record_form::_buildTextField(QStringLiteral("2010-01-02"), QStringLiteral("YYYY-MM-DD"), 1, suffix);
    // The third argument picks the editor: 1 gives a line edit, 2 a text box. Left out, as for the
    // district field further down, it gives a line edit too.
    auto *box = record_form::_buildTextField(QString(), QStringLiteral("Jalan, Dusun, RT/RW"), 2);
    column->addWidget(record_form::captioned(QStringLiteral("Tanggal Lahir"), line));
    column->addWidget(record_form::captioned(QStringLiteral("Alamat Lengkap Domisili"), box));
    // Gives the layouts a turn of the event loop, because the position of the suffix is compared
    // with that of the input below.
    QTest::qWait(1);

    ASSERT_TRUE(line->lineEdit());
    EXPECT_FALSE(line->textEdit());
    EXPECT_EQ(line->lineEdit()->placeholderText(), "YYYY-MM-DD");
    EXPECT_EQ(line->text(), "2010-01-02");
    EXPECT_EQ(line->suffix(), suffix);
    EXPECT_EQ(suffix->parentWidget(), line);
    // The control sits at the input's end.
    EXPECT_GT(suffix->geometry().left(), line->lineEdit()->geometry().right());

    ASSERT_TRUE(box->textEdit());
    EXPECT_FALSE(box->lineEdit());
    box->textEdit()->setFocus();
    QTest::keyClicks(box->textEdit(), QStringLiteral("Jl. Merdeka"));
    // In the box Return adds a line break and does not submit, so text() gives both lines joined
    // by "\n".
    QTest::keyClick(box->textEdit(), Qt::Key_Return);
    QTest::keyClicks(box->textEdit(), QStringLiteral("RT 01"));
    EXPECT_EQ(box->text(), "Jl. Merdeka\nRT 01");
    box->setText(QStringLiteral("baru"));
    EXPECT_EQ(box->textEdit()->toPlainText(), "baru");

    EXPECT_TRUE(test::hasControl(window.get(), QAccessible::EditableText, QStringLiteral("Tanggal Lahir")));
    EXPECT_TRUE(test::hasControl(window.get(), QAccessible::EditableText, QStringLiteral("Alamat Lengkap Domisili")));

    // "&" is shown as written, not taken as a mnemonic, and names the input as written.
    auto *district = record_form::_buildTextField(QString(), QString());
    // A QLabel with a buddy takes a single "&" as the mark of a shortcut key, so the caption
    // doubles it. The accessible name is not read that way and keeps the single one.
    auto *caption = record_form::_buildInputLabel(QStringLiteral("Kecamatan & Kota/Kabupaten"), district);
    EXPECT_EQ(caption->text(), "Kecamatan && Kota/Kabupaten");
    EXPECT_EQ(district->lineEdit()->accessibleName(), "Kecamatan & Kota/Kabupaten");
    // Neither widget was added to the window, so nothing else would delete them.
    delete caption;
    delete district;
}

TEST_F(RecordFormFieldsTest, DropdownIsNamedByItsCaption)
{
    auto *column = new QVBoxLayout(window.get());
    auto *choice = new QComboBox;
    choice->addItems({QStringLiteral("Laki-laki"), QStringLiteral("Perempuan")});
    auto *container = record_form::_buildDropdownContainer(choice);
    column->addWidget(record_form::captioned(QStringLiteral("Jenis Kelamin *"), container));
    QTest::qWait(1);

    EXPECT_EQ(choice->parentWidget(), container);
    // On Linux a combo box reports its current text as its name and is
    // labelled through its buddy; elsewhere the accessible name counts.
    EXPECT_EQ(choice->accessibleName(), "Jenis Kelamin *");
    // Searches without an object name, so it relies on the caption being the first label found in
    // the window.
    auto *caption = window->findChild<QLabel *>();
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->buddy(), choice);
    EXPECT_TRUE(test::unnamedControls(window.get()).isEmpty()) << test::unnamedControls(window.get()).join('\n').toStdString();
    // The bridge drops the name in favour of the current text: the caption
    // still reaches a screen reader, as the description.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(choice);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->text(QAccessible::Description), "Jenis Kelamin *");

    // A filter without a caption keeps the name it was given, and a
    // description of its own is not overwritten.
    auto *filter = new QComboBox;
    filter->addItems({QStringLiteral("Semua Gender"), QStringLiteral("Perempuan")});
    filter->setAccessibleName(QStringLiteral("Filter gender"));
    auto *described = new QComboBox;
    described->setAccessibleName(QStringLiteral("Ukuran huruf"));
    described->setAccessibleDescription(QStringLiteral("Ukuran huruf paragraf yang disunting"));
    column->addWidget(filter);
    column->addWidget(described);
    QTest::qWait(1);
    // The current text becomes "Perempuan", while the description has to stay the given name and
    // not follow the chosen entry.
    filter->setCurrentIndex(1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(filter)->text(QAccessible::Description), "Filter gender");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(described)->text(QAccessible::Description),
              "Ukuran huruf paragraf yang disunting");
}

TEST_F(RecordFormFieldsTest, ClassItemValueIsTheServerIdElseTheLocalId)
{
    // With both ids set, the server id 70 wins over the local 7. The second class has no server
    // id, so its value is its local id, 1000000001.
    ClassModel pulled;
    pulled.id = 7;
    pulled.serverId = 70;
    pulled.name = QStringLiteral("X IPA 1");
    ClassModel local;
    local.id = 1000000001;
    local.name = QStringLiteral("X IPS 2");

    EXPECT_EQ(classMenuItem(pulled).value, 70);
    EXPECT_EQ(classMenuItem(pulled).text, "X IPA 1");
    EXPECT_EQ(classMenuItem(local).value, 1000000001);

    QComboBox choice;
    addClassMenuItem(&choice, pulled);
    addClassMenuItem(&choice, local);
    EXPECT_EQ(choice.itemData(0).toLongLong(), 70);
    EXPECT_EQ(choice.itemText(1), "X IPS 2");
    // Looking up the stored value gives row 1, so a saved class id can be turned back into a
    // selection.
    EXPECT_EQ(choice.findData(QVariant::fromValue<qint64>(1000000001)), 1);
}

} // namespace
