/*
 * Seeds letters straight into the database, reads back the text of a printed PDF, and pins what
 * would vary between runs. Rows go in by plain insert rather than through the letters service, so
 * a test seeds them before it loads and shows a tab. The fixture fixes the clock, the profile
 * variable and the font source for each test, then undoes them.
 */
#pragma once

// The register and envelope tabs over a real local database, with the fake
// printing add-on and launcher, no web fonts, and the profile folder of the
// test.

#include "views/tab_fixture.h"

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "services/direct_print_service.h"
#include "services/pdf_check.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "support/fake_process_launcher.h"
#include "support/test_env.h"

#include <QJsonDocument>
#include <QTemporaryDir>

namespace velto::test {

inline Database &documentsDb()
{
    return *await(LocalDatabase::database());
}

inline void insertRegisterLetter(int n, const QString &type = QStringLiteral("outgoing"),
                                 const QString &recipient = QStringLiteral("Wali Murid"),
                                 const QString &templateData = QString())
{
    // The day wraps inside 1 to 28 and the number is padded to three digits: n = 51 gives
    // 2026-12-24 and 421/051/SMP/XII/2026, while n = 28 gives day 01.
    Row row{{"uuid", QStringLiteral("u-%1").arg(n)},
            {"correspondence_type", type},
            {"subject", QStringLiteral("Rapat %1").arg(n)},
            {"date", QStringLiteral("2026-12-%1").arg(n % 28 + 1, 2, 10, QLatin1Char('0'))},
            {"reference_number", QStringLiteral("421/%1/SMP/XII/2026").arg(n, 3, 10, QLatin1Char('0'))},
            {"sync_status", "synced"}};
    // A null recipient leaves the column out of the insert; an empty but non-null one would be
    // stored.
    if (!recipient.isNull())
        row.insert(QStringLiteral("recipient"), recipient);
    if (!templateData.isEmpty())
        row.insert(QStringLiteral("template_data"), templateData);
    await(documentsDb().insert(QStringLiteral("correspondence"), row));
}

inline QString PdfCheckText(const QByteArray &bytes)
{
    return PdfCheck(bytes).allText();
}

class DocumentsTabTest : public TabTest
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        ASSERT_TRUE(profileDir.isValid());
        profile.emplace("USERPROFILE", profileDir.path().toUtf8());
        DirectPrintService::setWebFontSourceForTests(QStringLiteral("http://127.0.0.1:1/css"), 1000);
        Clock::setForTests(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        window->resize(1050, 600);
    }
    void TearDown() override
    {
        // The base class tears down first, while the fixed clock and font source still hold.
        TabTest::TearDown();
        DirectPrintService::setWebFontSourceForTests(QString(), 0);
        Clock::resetForTests();
    }

    void storeSchool()
    {
        // The letterhead line kopLine1 stays unset here, which differs from being set to an empty
        // string.
        SchoolModel s;
        s.id = 1;
        s.name = QStringLiteral("SMP Contoh");
        s.address = QStringLiteral("Jl. Merdeka 1");
        ASSERT_TRUE(await(app().updateSchoolProfile(s)));
        ASSERT_TRUE(app().school().has_value());
    }

    template<typename T>
    T *find(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        // A miss is recorded with the name sought, and null still goes back to the caller.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Members are destroyed in reverse order, so the variable is restored before the folder is
    // removed, and the printing fake goes before the binding it was given.
    QTemporaryDir profileDir;
    std::optional<ScopedEnv> profile;
    FakeBinding binding;
    FakePrinting printing{binding};
    FakeProcessLauncher launcher;
};

} // namespace velto::test
