// The schema: the create and upgrade steps of the three table groups and the
// column repair that runs at every open.

#include "core/database/local_database.h"

#include "core/database/tables.h"

#include <QDebug>
#include <QSet>

#include <span>

namespace velto {

namespace {

// Builds and maintains the tables and indexes of the local database, inside a transaction that the
// caller has opened. A new or older file first goes through the create or upgrade steps, which
// call createTable. After them, and also when the version already matches, the repair steps
// compare the columns in the file with the constant lists here and add those that are absent.
// Creation and repair share these lists, so a later column belongs in a list that both
// kLaterColumns and a repair step use. A failing CREATE TABLE in a version step reaches the
// caller, while a failing repair step is logged and the next one still runs.
struct ColumnDef
{
    const char *name;
    // Type and default, pasted after the name in both CREATE TABLE and ALTER TABLE. It must be
    // something ADD COLUMN accepts: SQLite refuses PRIMARY KEY and UNIQUE there, and NOT NULL
    // unless a non-null default comes with it.
    const char *declaration;
};

// One table with columns it gained later. Both members are views that own nothing, so the name and
// the array behind them must outlive the step that uses them.
struct TableRepair
{
    QLatin1String table;
    std::span<const ColumnDef> columns;
};

// The columns added to tables after their first release, per repair step.
const ColumnDef kStudentColumns[] = {
    {"email", "TEXT"},          {"nik", "TEXT"},           {"phone", "TEXT"},
    {"father_name", "TEXT"},    {"mother_name", "TEXT"},   {"guardian_name", "TEXT"},
    {"previous_school", "TEXT"}, {"kip_number", "TEXT"},   {"transportation", "TEXT"},
    {"residence_type", "TEXT"},
};
// Rows stored before is_user_linked existed read as 1 once the column is added, and the other
// columns read as NULL.
const ColumnDef kEmployeeColumns[] = {
    {"subject", "TEXT"}, {"join_date", "TEXT"},    {"birth_place", "TEXT"},
    {"birth_date", "TEXT"}, {"address", "TEXT"},   {"user_account", "TEXT"},
    {"is_user_linked", "INTEGER DEFAULT 1"},
};
// The default of session_type matters for old rows: they read as 'masuk' after the repair, so a
// query for that session finds them too. Two of the indexes below are also built on this column.
const ColumnDef kStudentAttendanceColumns[] = {
    {"student_name", "TEXT"}, {"nis", "TEXT"}, {"nisn", "TEXT"}, {"class_name", "TEXT"},
    {"session_type", "TEXT DEFAULT 'masuk'"}, {"time_in", "TEXT"}, {"time_out", "TEXT"},
};
// The index on waiting employee rows is built on method, so this column has to be in place before
// ensureIndexes runs.
const ColumnDef kEmployeeAttendanceColumns[] = {
    {"employee_name", "TEXT"}, {"nip", "TEXT"}, {"method", "TEXT DEFAULT '1-Klik Velto Admin'"},
};
// An old class row reads as capacity 36, status 'active' and grade_order 0 after the repair, while
// grade_level_id stays NULL until something fills it.
const ColumnDef kClassColumns[] = {
    {"grade_level_id", "INTEGER"}, {"grade_order", "INTEGER DEFAULT 0"}, {"academic_year", "TEXT"},
    {"homeroom_teacher_nip", "TEXT"}, {"capacity", "INTEGER DEFAULT 36"}, {"status", "TEXT DEFAULT 'active'"},
};
const ColumnDef kSubjectColumns[] = {
    {"description", "TEXT"}, {"teachers", "TEXT"}, {"teacher_name", "TEXT"}, {"is_active", "INTEGER DEFAULT 1"},
};
// A schedules table created now already declares semester and notes itself, so createTable appends
// only category_name. The other two entries serve files whose table was made without them.
const ColumnDef kScheduleColumns[] = {
    {"category_name", "TEXT"}, {"semester", "INTEGER DEFAULT 1"}, {"notes", "TEXT"},
};
// The top of an offline number lease.
const ColumnDef kNumberingColumns[] = {{"offline_max_number", "INTEGER DEFAULT 0"}};
// When a student's create request was last sent: its answer may have been
// lost after the server stored it.
const ColumnDef kStudentPushColumns[] = {{"push_sent_at", "TEXT"}};
// Files of the first release lack these profile columns.
const ColumnDef kProfileColumns[] = {
    {"acronym", "TEXT"},  {"custom_domain", "TEXT"}, {"status_lembaga", "TEXT"}, {"established_year", "TEXT"},
    {"tagline", "TEXT"},  {"village", "TEXT"},       {"district", "TEXT"},       {"state", "TEXT"},
    {"province", "TEXT"}, {"regency_logo_url", "TEXT"}, {"favicon_url", "TEXT"},
};

// Every later column of every table, in the order the upgrade and repair
// steps add them. A table created now takes them in its CREATE statement:
// the same columns in the same order as an old file's after its repair,
// without an ALTER TABLE each, after which SQLite parses the whole schema
// again.
const TableRepair kLaterColumns[] = {
    {tables::schoolProfiles, kProfileColumns},
    {tables::students, kStudentColumns},
    {tables::employees, kEmployeeColumns},
    {tables::studentAttendances, kStudentAttendanceColumns},
    {tables::employeeAttendances, kEmployeeAttendanceColumns},
    {tables::academicClasses, kClassColumns},
    {tables::subjects, kSubjectColumns},
    {tables::schedules, kScheduleColumns},
    {tables::numberings, kNumberingColumns},
    {tables::students, kStudentPushColumns},
};

// The names of the columns in a column list ("id INTEGER, name TEXT, ..."):
// the first word of each item between top-level commas.
QSet<QString> declaredNames(QLatin1String columns)
{
    // Meant for lists of columns alone: a table constraint such as "UNIQUE (a, b)" would be taken
    // for a column called UNIQUE.
    QSet<QString> names;
    int depth = 0;
    bool quoted = false;
    bool atItemStart = true;
    QString name;
    for (const char c : columns) {
        // Inside a quoted default, commas and brackets are plain text and must not end an item. A
        // doubled quote closes the text and opens it again at once, so it needs no case of its
        // own.
        if (quoted) {
            quoted = c != '\'';
            continue;
        }
        // Letters are gathered only while the item's first word lasts. The type and the default
        // that follow it are passed over, because atItemStart is false by then.
        if (atItemStart && (QChar::isLetterOrNumber(uchar(c)) || c == '_')) {
            name += QLatin1Char(c);
            continue;
        }
        // In "id INTEGER, name TEXT" the space after id stores "id", INTEGER is skipped, the comma
        // opens a new item, and the blank before name does nothing because the name is still
        // empty. There is no continue here: the character that ends a name can itself be the comma
        // that opens the next item.
        if (atItemStart && !name.isEmpty()) {
            names.insert(name);
            name.clear();
            atItemStart = false;
        }
        if (c == '\'')
            quoted = true;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0)
            atItemStart = true;
    }
    // A list that ends in a bare name without a type has no further character to trigger the
    // insert in the loop.
    if (!name.isEmpty())
        names.insert(name);
    return names;
}

// Reads the columns the file really has, where declaredNames reads the text of a list. For a table
// that does not exist, SQLite answers table_info with no rows instead of an error. The set is then
// empty, and the first ALTER TABLE after it is what fails.
QSet<QString> columnNames(Transaction &db, QLatin1String table)
{
    QSet<QString> names;
    const Rows rows = db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)));
    for (const Row &row : rows)
        names.insert(row.value(QStringLiteral("name")).toString());
    return names;
}

// Adds the missing columns of each table in order; the first failure ends the
// whole step (later tables of the step included).
void repairTables(Transaction &db, std::initializer_list<TableRepair> tables)
{
    for (const TableRepair &t : tables) {
        // Read once per table and not updated while columns are added, which holds as long as no
        // list names a column twice.
        const QSet<QString> present = columnNames(db, t.table);
        for (const ColumnDef &column : t.columns) {
            // This check lets the repair run at every open, since ADD COLUMN has no IF NOT EXISTS
            // and SQLite refuses a second column of the same name. The set compares
            // case-sensitively while SQLite does not, so the lists must keep the spelling used in
            // the tables.
            if (present.contains(QLatin1String(column.name)))
                continue;
            // The new column goes to the end of the table. Existing rows read its default, or NULL
            // when the declaration has none.
            db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                           .arg(QLatin1String(t.table), QLatin1String(column.name),
                                QLatin1String(column.declaration)));
        }
    }
}

// Keeps one failing repair from stopping the others or the open. No savepoint is set, so this
// function does not undo columns the step added before it failed; they stay in the caller's
// transaction. The name serves only the log.
void guardedStep(const char *name, Transaction &db, void (*step)(Transaction &))
{
    try {
        step(db);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[LocalDatabase] Repair step" << name << "stopped:" << e.what();
    }
}

// Creates a table with its own columns followed by those kLaterColumns holds for it. For
// numberings the list passed in lacks offline_max_number, so that column is appended last, where
// ALTER TABLE would have put it in an old file. A table that already exists is left untouched, and
// its missing columns are up to the repair steps.
void createTable(Transaction &db, QLatin1String table, const char *columns)
{
    QString all = QLatin1String(columns);
    QSet<QString> names = declaredNames(QLatin1String(columns));
    // The search goes on after a match because a table may have several entries: students is
    // listed twice, and stopping at the first would lose push_sent_at.
    for (const TableRepair &later : kLaterColumns) {
        if (later.table != table)
            continue;
        for (const ColumnDef &column : later.columns) {
            // A column the CREATE text already declares keeps that declaration and position.
            // Naming it twice would make SQLite reject the whole statement.
            if (names.contains(QLatin1String(column.name)))
                continue;
            names.insert(QLatin1String(column.name));
            all += QStringLiteral(", %1 %2").arg(QLatin1String(column.name), QLatin1String(column.declaration));
        }
    }
    // Both values are filled in by one arg call, so a percent sign followed by a digit within a
    // column default would not be taken for a placeholder.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QLatin1String(table), all));
}

// What the registers ask by day, class or waiting state. Created at every
// open so that files of any age get them; without them a sheet or a page
// reads every row a school has ever stored.
void ensureIndexes(Transaction &db)
{
    // IF NOT EXISTS goes by the index name alone, so a changed definition needs a new name to
    // reach existing files. SQLite uses a partial index only when the query's own condition
    // implies sync_status = 'pending', and the LOWER index only when the query contains that same
    // expression.
    static const char *const kIndexes[] = {
        "idx_student_attendances_day ON student_attendances (date, session_type, student_id)",
        "idx_student_attendances_class ON student_attendances (class_id, date, session_type)",
        "idx_student_attendances_pending ON student_attendances (class_id, date, session_type) "
        "WHERE sync_status = 'pending'",
        "idx_employee_attendances_day ON employee_attendances (date)",
        "idx_employee_attendances_pending ON employee_attendances (method) WHERE sync_status = 'pending'",
        "idx_correspondence_order ON correspondence (date, id)",
        "idx_correspondence_kind ON correspondence (correspondence_type, date, id)",
        "idx_correspondence_sync ON correspondence (sync_status)",
        "idx_students_class ON students (class_id)",
        "idx_students_class_name ON students (class_name)",
        "idx_students_class_name_lower ON students (LOWER(class_name))",
    };
    for (const char *index : kIndexes) {
        // One that cannot be made (a table of an odd old file) leaves the rest.
        try {
            // Only a DatabaseError is handled per index; another exception ends the loop and is
            // caught by guardedStep.
            db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QLatin1String(index));
        } catch (const DatabaseError &e) {
            qWarning().noquote() << "[LocalDatabase] Index not made:" << e.what();
        }
    }
}

} // namespace

// For a file whose user_version is 0. The core tables must come first, because the last step reads
// the columns of the school profile table and may alter it. The student achievements table and the
// indexes are not made here but in _onOpenDB, which _initDB calls in the same transaction.
void LocalDatabase::_createDB(Transaction &db, int version)
{
    Q_UNUSED(version);
    _createCoreTables(db);
    _createSchoolManagementTables(db);
    _createSchedulesAndIdentityTables(db);
}

// The steps add up in ascending order: a file at version 1 runs both, a file at version 2 only the
// second. An exception from here fails the open, unlike one in the repair steps.
void LocalDatabase::_onUpgradeDB(Transaction &db, int oldVersion, int newVersion)
{
    Q_UNUSED(newVersion);
    if (oldVersion < 2)
        _createSchoolManagementTables(db);
    if (oldVersion < 3)
        _createSchedulesAndIdentityTables(db);
}

// Reached only through _createDB, never by an upgrade. A change to one of these lists therefore
// does not reach existing files unless a repair step adds the column as well.
void LocalDatabase::_createCoreTables(Transaction &db)
{
    // Lists all eleven entries of kProfileColumns itself, so createTable appends nothing here.
    // Without AUTOINCREMENT, SQLite may give the id of a deleted last row to a new one.
    createTable(db, tables::schoolProfiles,
                "id INTEGER PRIMARY KEY, "
                "name TEXT NOT NULL, "
                "school_code TEXT, "
                "acronym TEXT, "
                "subdomain TEXT, "
                "custom_domain TEXT, "
                "level TEXT, "
                "status_lembaga TEXT, "
                "established_year TEXT, "
                "tagline TEXT, "
                "address TEXT, "
                "village TEXT, "
                "district TEXT, "
                "state TEXT, "
                "province TEXT, "
                "phone TEXT, "
                "email TEXT, "
                "website TEXT, "
                "logo_url TEXT, "
                "regency_logo_url TEXT, "
                "favicon_url TEXT, "
                "kop_line1 TEXT, "
                "kop_line2 TEXT, "
                "principal_name TEXT, "
                "principal_nip TEXT, "
                "api_token TEXT, "
                "created_at TEXT");
    // Here uuid is UNIQUE and server_id is not. Rows without a uuid can still coexist, as SQLite
    // lets a UNIQUE column hold many NULLs. An insert that leaves out sync_status counts as
    // pending.
    createTable(db, tables::correspondence,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER, "
                "uuid TEXT UNIQUE, "
                "reference_number TEXT, "
                "correspondence_type TEXT DEFAULT 'outgoing', "
                "category TEXT, "
                "type TEXT, "
                "template_id INTEGER, "
                "template_format TEXT DEFAULT 'html', "
                "template_data TEXT, "
                "subject TEXT NOT NULL, "
                "date TEXT NOT NULL, "
                "sender TEXT, "
                "recipient TEXT, "
                "description TEXT, "
                "file_url TEXT, "
                "qr_code TEXT, "
                "is_locked INTEGER DEFAULT 0, "
                "sync_status TEXT DEFAULT 'pending', "
                "created_by INTEGER, "
                "created_at TEXT, "
                "updated_at TEXT");
    createTable(db, tables::templates,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER, "
                "file TEXT, "
                "name TEXT NOT NULL, "
                "title TEXT, "
                "category TEXT, "
                "format TEXT DEFAULT 'html', "
                "content TEXT, "
                "placeholders TEXT, "
                "is_custom INTEGER DEFAULT 0, "
                "updated_at TEXT");
    createTable(db, tables::numberings,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "format TEXT DEFAULT '{KLASIFIKASI}/{NO}/{UNIT}/{BULAN_ROMAWI}/{TAHUN}', "
                "last_number INTEGER DEFAULT 0, "
                "unit_code TEXT DEFAULT 'SMK', "
                "updated_at TEXT");
    // The primary key allows one row per key, so storing a key again needs an update or a replace.
    // SQLite does accept NULL in a primary key that is not an integer, so the table itself does
    // not rule out rows without a key.
    createTable(db, tables::appSettings,
                "key TEXT PRIMARY KEY, "
                "value TEXT");
    createTable(db, tables::syncLogs,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "sync_type TEXT, "
                "status TEXT, "
                "message TEXT, "
                "synced_at TEXT");
}

// Runs for new files and for upgrades from below version 2. Tables made here get their later
// columns at once, so the repair in the same transaction finds none missing in them.
void LocalDatabase::_createSchoolManagementTables(Transaction &db)
{
    // A second row with the same server_id is refused, while rows whose server_id is NULL can be
    // stored in any number. The default of sync_status is 'synced', so a local change that still
    // has to be sent must set the state itself.
    createTable(db, tables::students,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER UNIQUE, "
                "school_id INTEGER, "
                "name TEXT NOT NULL, "
                "nis TEXT, "
                "nisn TEXT, "
                "gender TEXT DEFAULT 'L', "
                "class_id INTEGER, "
                "class_name TEXT, "
                "birth_place TEXT, "
                "birth_date TEXT, "
                "religion TEXT, "
                "address TEXT, "
                "parent_name TEXT, "
                "parent_phone TEXT, "
                "is_active INTEGER DEFAULT 1, "
                "is_alumni INTEGER DEFAULT 0, "
                "sync_status TEXT DEFAULT 'synced', "
                "updated_at TEXT");
    createTable(db, tables::employees,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER UNIQUE, "
                "school_id INTEGER, "
                "name TEXT NOT NULL, "
                "nip TEXT, "
                "nik TEXT, "
                "gender TEXT DEFAULT 'L', "
                "employment_type TEXT DEFAULT 'PNS', "
                "position TEXT, "
                "email TEXT, "
                "phone TEXT, "
                "is_active INTEGER DEFAULT 1, "
                "sync_status TEXT DEFAULT 'synced', "
                "updated_at TEXT");
    createTable(db, tables::academicClasses,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER UNIQUE, "
                "school_id INTEGER, "
                "name TEXT NOT NULL, "
                "grade_level TEXT, "
                "academic_year_id INTEGER, "
                "homeroom_teacher_id INTEGER, "
                "homeroom_teacher_name TEXT, "
                "total_students INTEGER DEFAULT 0, "
                "updated_at TEXT");
    // The semester is text here, with 'Ganjil' as default, but an integer in the school year
    // periods and the schedules, so the values cannot be compared directly.
    createTable(db, tables::academicYears,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER UNIQUE, "
                "school_id INTEGER, "
                "name TEXT NOT NULL, "
                "semester TEXT DEFAULT 'Ganjil', "
                "is_active INTEGER DEFAULT 0, "
                "start_date TEXT, "
                "end_date TEXT, "
                "updated_at TEXT");
    createTable(db, tables::subjects,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER UNIQUE, "
                "school_id INTEGER, "
                "code TEXT, "
                "name TEXT NOT NULL, "
                "category TEXT, "
                "order_index INTEGER DEFAULT 0, "
                "updated_at TEXT");
    // The sync_status default is the opposite of that of students: a row inserted without one is
    // 'pending' and enters the partial index on waiting rows. server_id is not UNIQUE, so the
    // table does not stop two rows from carrying the same one.
    createTable(db, tables::studentAttendances,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER, "
                "student_id INTEGER, "
                "class_id INTEGER, "
                "date TEXT NOT NULL, "
                "status TEXT DEFAULT 'Hadir', "
                "notes TEXT, "
                "sync_status TEXT DEFAULT 'pending', "
                "updated_at TEXT");
    createTable(db, tables::employeeAttendances,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER, "
                "employee_id INTEGER, "
                "date TEXT NOT NULL, "
                "time_in TEXT, "
                "time_out TEXT, "
                "status TEXT DEFAULT 'Hadir', "
                "notes TEXT, "
                "sync_status TEXT DEFAULT 'pending', "
                "updated_at TEXT");
}

// Besides creating its own tables, this step alters the school profile table, which must exist by
// then.
void LocalDatabase::_createSchedulesAndIdentityTables(Transaction &db)
{
    createTable(db, tables::schoolYearPeriods,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER UNIQUE, "
                "academic_year_id INTEGER, "
                "school_id INTEGER, "
                "period_name TEXT, "
                "semester INTEGER DEFAULT 1, "
                "start_date TEXT, "
                "end_date TEXT, "
                "is_active INTEGER DEFAULT 0, "
                "updated_at TEXT");
    createTable(db, tables::scheduleCategories,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER UNIQUE, "
                "school_id INTEGER, "
                "name TEXT NOT NULL, "
                "is_active INTEGER DEFAULT 1, "
                "updated_at TEXT");
    // day_of_week is TEXT here and INTEGER in the schedules table, so a day stored as 1 is kept as
    // '1' here and as the number 1 there.
    createTable(db, tables::schedulePeriods,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER UNIQUE, "
                "school_id INTEGER, "
                "schedule_category_id INTEGER, "
                "day_of_week TEXT, "
                "period_number INTEGER, "
                "sort_order INTEGER, "
                "start_time TEXT, "
                "end_time TEXT, "
                "is_break INTEGER DEFAULT 0, "
                "description TEXT, "
                "updated_at TEXT");
    createTable(db, tables::schedules,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "server_id INTEGER UNIQUE, "
                "school_id INTEGER, "
                "class_id INTEGER, "
                "class_name TEXT, "
                "subject_teacher_id INTEGER, "
                "subject_name TEXT, "
                "teacher_name TEXT, "
                "schedule_category_id INTEGER, "
                "academic_year_id INTEGER, "
                "day_of_week INTEGER, "
                "start_time TEXT, "
                "end_time TEXT, "
                "semester INTEGER DEFAULT 1, "
                "is_parallel INTEGER DEFAULT 0, "
                "notes TEXT, "
                "updated_at TEXT");

    // Files of the first release lack the later profile columns; a column
    // that is there already is left, and a failure here is harmless.
    const QSet<QString> present = columnNames(db, tables::schoolProfiles);
    // On a new file this adds nothing, because the core step has just created the table with all
    // of these columns.
    for (const ColumnDef &column : kProfileColumns) {
        if (present.contains(QLatin1String(column.name)))
            continue;
        // Caught per column, so one failure does not hold back the rest, whereas repairTables
        // stops at the first. Nothing is logged here: _ensureProfileColumns tries again later in
        // the same transaction and its failure is logged.
        try {
            db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                           .arg(tables::schoolProfiles, QLatin1String(column.name), QLatin1String(column.declaration)));
        } catch (const DatabaseError &) {
        }
    }
}

// Right after a creation the column steps find nothing to add, and only the achievements table and
// the indexes are new. A step that failed is tried again at the next open, since this does not
// depend on the version stamp.
void LocalDatabase::_onOpenDB(Transaction &db)
{
    // A file stamped with our version by an earlier release may still lack
    // the profile columns the upgrade adds.
    guardedStep("school profile", db, &LocalDatabase::_ensureProfileColumns);
    guardedStep("students", db, &LocalDatabase::_ensureStudentColumns);
    guardedStep("employees", db, &LocalDatabase::_ensureEmployeeColumns);
    guardedStep("attendances", db, &LocalDatabase::_ensureAttendanceColumns);
    guardedStep("achievements", db, &LocalDatabase::_ensureAchievementTable);
    guardedStep("academic", db, &LocalDatabase::_ensureAcademicColumns);
    guardedStep("numberings", db, &LocalDatabase::_ensureNumberingColumns);
    // Kept after the "students" step, matching the order of the two students entries in
    // kLaterColumns, so that old and new files end up with the same column order.
    guardedStep("student push", db, &LocalDatabase::_ensureStudentPushColumns);
    // Last, because some indexes need columns that the steps above may have just added:
    // session_type and method come from the attendance step.
    guardedStep("indexes", db, &ensureIndexes);
}

void LocalDatabase::_ensureProfileColumns(Transaction &db)
{
    repairTables(db, {{tables::schoolProfiles, kProfileColumns}});
}

void LocalDatabase::_ensureStudentColumns(Transaction &db)
{
    repairTables(db, {{tables::students, kStudentColumns}});
}

void LocalDatabase::_ensureEmployeeColumns(Transaction &db)
{
    repairTables(db, {{tables::employees, kEmployeeColumns}});
}

// The student table comes first; if one of its columns cannot be added, the employee table waits
// for the next open.
void LocalDatabase::_ensureAttendanceColumns(Transaction &db)
{
    repairTables(db, {{tables::studentAttendances, kStudentAttendanceColumns},
                      {tables::employeeAttendances, kEmployeeAttendanceColumns}});
}

// No version step creates this table, so new and old files alike get it here. It has no entry in
// kLaterColumns and no column repair: a column added to this list would appear only in files that
// do not have the table yet.
void LocalDatabase::_ensureAchievementTable(Transaction &db)
{
    createTable(db, tables::studentAchievements,
                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "student_id INTEGER, "
                "student_name TEXT, "
                "achievement_name TEXT NOT NULL, "
                "field TEXT, "
                "level TEXT, "
                "rank TEXT, "
                "year TEXT, "
                "organizer TEXT, "
                "description TEXT, "
                "created_at TEXT");
}

// Classes, subjects and schedules share one guard, so a failure in classes leaves the other two
// unrepaired for this open.
void LocalDatabase::_ensureAcademicColumns(Transaction &db)
{
    repairTables(db, {{tables::academicClasses, kClassColumns},
                      {tables::subjects, kSubjectColumns},
                      {tables::schedules, kScheduleColumns}});
}

void LocalDatabase::_ensureNumberingColumns(Transaction &db)
{
    repairTables(db, {{tables::numberings, kNumberingColumns}});
}

// A step of its own, so that a failure among the older student columns does not keep push_sent_at
// from being added.
void LocalDatabase::_ensureStudentPushColumns(Transaction &db)
{
    repairTables(db, {{tables::students, kStudentPushColumns}});
}

} // namespace velto
