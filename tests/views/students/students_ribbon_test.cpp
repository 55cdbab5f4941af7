/*
 * Runs the commands of the students ribbon as a click would and checks what each leads to: a
 * message, a print job or the student form. The groups are built from a context pointing at the
 * fixture's scope and window. Printing needs both a school profile and students on the loaded
 * page, so the test supplies them one after the other.
 */
#include "views/students/students_fixture.h"

#include "views/students/student_form_dialog.h"
#include "views/students/students_ribbon_commands.h"

namespace velto::test {
namespace {

class StudentsRibbonTest : public StudentsTabTest
{
protected:
    // Builds the groups anew and returns a copy of the command with exactly this label. An unknown
    // label records a failure.
    RibbonCommand command(const QString &label)
    {
        RibbonContext context;
        context.scope = scope.get();
        context.window = window.get();
        for (const RibbonCommandGroup &group : studentsRibbonGroups(context))
            for (const RibbonCommand &c : group.commands)
                if (c.label == label)
                    return c;
        ADD_FAILURE() << label.toStdString();
        return {};
    }
};

TEST_F(StudentsRibbonTest, GroupsAndCommands)
{
    RibbonContext context;
    context.scope = scope.get();
    context.window = window.get();
    const auto groups = studentsRibbonGroups(context);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].caption, "Aksi Siswa");
    EXPECT_EQ(groups[1].caption, "Cetak & Kartu");
    EXPECT_FALSE(groups[1].dividerBefore);
    window->show();

    command("Filter Rombel").action();
    EXPECT_TRUE(waitForSnackbar("Gunakan dropdown filter rombel pada tabel daftar siswa."));

    // Nothing to print without a school profile or an empty page.
    command("Cetak Daftar Siswa").action();
    EXPECT_TRUE(waitForSnackbar("Tidak ada data siswa untuk dicetak."));
    storeSchool();
    command("Cetak Daftar Siswa").action();
    EXPECT_TRUE(waitForSnackbar("Tidak ada data siswa untuk dicetak."));
    EXPECT_TRUE(printing.jobs().isEmpty());

    insertStudentRow({{"name", "Ani Lestari"}, {"class_name", "X IPA 1"}});
    // The row was inserted behind the provider's back, so the page must be fetched before it can
    // be printed.
    await(students().fetchStudents());
    command("Cetak Daftar Siswa").action();
    ASSERT_TRUE(waitUntil([&] { return printing.jobs().size() == 1; }));
    EXPECT_TRUE(PdfCheckText(printing.jobs().first().pdf).contains("Ani Lestari"));

    command("Tambah Siswa").action();
    EXPECT_TRUE(waitUntil([&] { return visible<StudentFormDialog>("studentFormDialog") != nullptr; }));
}

} // namespace
} // namespace velto::test
