/*
 * Exports the matching students to one file in the Downloads folder, preferring the server's file
 * to a local one. exportStudents turns the request into a file name and a query, runs
 * localDocument and the download side by side, and writes the local bytes only when no usable
 * server file arrived. For CSV the database hands each row to CsvRows, which appends to one shared
 * buffer; for HTML a worker turns a whole table into records and then a page. csvDocument writes
 * the same CSV layout from records, so a column change belongs in csvHeader and both writers.
 */
#include "services/student_export.h"

#include "core/database/local_database.h"
#include "core/support/dates.h"
#include "core/database/sql_like.h"
#include "core/network/api_http.h"
#include "core/support/clock.h"
#include "core/support/csv_text.h"
#include "core/support/error_text.h"
#include "core/support/file_names.h"
#include "core/support/json_read.h"
#include "platform/known_folders.h"
#include "providers/student_provider.h"
#include "providers/student_queries.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace velto::student_export {

namespace {

QString fileSafe(const QString &text)
{
    return file_names::cleanPart(text, QLatin1Char('-'));
}

// Spaces become dashes before the text goes through fileSafe, so a class "VII A" enters the file
// name as "VII-A".
QString dashed(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char(' '), QLatin1Char('-'));
    return fileSafe(out);
}

// QSaveFile writes to a temporary file and gives it the real name only in commit, so a failure
// throws and leaves no half-written file at the path.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The tests stop at the first failure, so commit is reached only after the whole content was
    // accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("tidak dapat menulis " + QDir::toNativeSeparators(path) + ": " + file.errorString())
                                     .toStdString());
}

// A missing value and an empty one look the same on the page: both give a dash.
QString orDash(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}

// For fields held as plain text, where being empty is the only sign of a missing value.
QString orDash(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("-") : value;
}

// Where each field the files show stands in a table read (-1: not there).
struct ExportColumns
{
    // Looks up each name once per table, so the row loop in studentsOf works with plain indexes.
    explicit ExportColumns(const Table &table)
        : name(table.column(QStringLiteral("name")))
        , nis(table.column(QStringLiteral("nis")))
        , nisn(table.column(QStringLiteral("nisn")))
        , gender(table.column(QStringLiteral("gender")))
        , className(table.column(QStringLiteral("class_name")))
        , parentName(table.column(QStringLiteral("parent_name")))
        , fatherName(table.column(QStringLiteral("father_name")))
        , parentPhone(table.column(QStringLiteral("parent_phone")))
        , active(table.column(QStringLiteral("is_active")))
    {
    }
    int name, nis, nisn, gender, className, parentName, fatherName, parentPhone, active;
};

// The records of a table read, with only the fields the files show, taken
// straight from the row's values as StudentModel::fromMap reads them: no
// map is built or searched per row.
QList<StudentModel> studentsOf(Table table)
{
    const ExportColumns c(table);
    // Both bounds matter: a column the table lacks is -1, and a row with fewer values must not be
    // read past its end. Either way the result is an invalid QVariant.
    const auto at = [](const QVariantList &values, int column) {
        return column >= 0 && column < values.size() ? values[column] : QVariant();
    };
    QList<StudentModel> students;
    students.reserve(table.rows.size());
    for (QVariantList &values : table.rows) {
        StudentModel s;
        s.name = read::textOr(at(values, c.name), QString());
        s.nis = read::textOr(at(values, c.nis), QString());
        s.nisn = read::textOr(at(values, c.nisn), QString());
        s.gender = StudentModel::parseGender(at(values, c.gender));
        s.className = read::textOr(at(values, c.className), QString());
        // The father's name stands in only when the parent's is absent; a parent's name that is
        // there is kept even if the father's differs.
        const QVariant parent = at(values, c.parentName);
        s.parentName = read::text(read::isAbsent(parent) ? at(values, c.fatherName) : parent);
        s.parentPhone = read::text(at(values, c.parentPhone));
        s.isActive = read::isTrue(at(values, c.active));
        students.append(std::move(s));
        // Lets go of the row's values once its record is made, so the table shrinks while the list
        // grows and the two are not held whole at the same time.
        values = {};
    }
    return students;
}

} // namespace

// Case does not matter, so "Excel" gives "xlsx"; any other text, empty included, gives "pdf".
QString extensionFor(const QString &format)
{
    return format.toLower() == QLatin1String("excel") ? QStringLiteral("xlsx") : QStringLiteral("pdf");
}

// Takes the first class whose name equals the filter exactly, case included.
ClassChoice classChoice(const QString &classFilter, const QList<ClassModel> &classes)
{
    // The filter for all classes gets a fixed label and no id, so exportStudents sends no
    // class_id.
    if (classFilter == StudentProvider::allClasses)
        return {QStringLiteral("Semua-Kelas"), std::nullopt};
    for (const ClassModel &c : classes) {
        if (c.name == classFilter)
            return {dashed(c.name), c.serverId};
    }
    // A filter that names no listed class still labels the file, but there is no id to go with it.
    return {dashed(classFilter), std::nullopt};
}

// Compares with the exact filter labels. Any other text gives an empty key, which both the server
// query and the local SQL take as no condition on gender.
QString genderKey(const QString &genderFilter)
{
    if (genderFilter == QLatin1String("Laki-laki"))
        return QStringLiteral("male");
    if (genderFilter == QLatin1String("Perempuan"))
        return QStringLiteral("female");
    return {};
}

// Accepts "l", "male" and "laki-laki" in any case as "L"; every other text gives "P".
QString genderLetter(const QString &stored)
{
    const QString lower = stored.toLower();
    return stored.toUpper() == QLatin1String("L") || lower == QLatin1String("male")
                   || lower == QLatin1String("laki-laki")
               ? QStringLiteral("L")
               : QStringLiteral("P");
}

namespace {

// csv_text::field's quoting, written straight into the file's UTF-8 bytes:
// no text per field, per line or for the whole document.
void putField(QByteArray &out, QStringView value)
{
    // Each field is quoted whether it needs it or not, so commas and line breaks inside a value
    // cannot split the row.
    out += '"';
    // A spreadsheet may run a cell that starts with one of these characters as a formula. The
    // apostrophe makes it text: =1+1 is written as "'=1+1". A lone dash is only the sign for no
    // value and stays as it is.
    if (!value.isEmpty() && value != u"-") {
        const QChar c = value.front();
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r')
            out += '\'';
    }
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        // One UTF-16 unit is one byte only below 0x80. From the first wider unit on, the rest is
        // converted in one go, which also keeps surrogate pairs together; its quotes must be
        // doubled here because the loop ends.
        if (c >= 0x80) {
            // Beyond ASCII: the rest converted as a whole.
            QString rest = value.mid(i).toString();
            rest.replace(QLatin1String("\""), QLatin1String("\"\""));
            out += rest.toUtf8();
            break;
        }
        // A quote inside a quoted field is written twice, so a"b becomes a""b.
        if (c == u'"')
            out += '"';
        out += char(c);
    }
    out += '"';
}

} // namespace

namespace {

// A value as read::text gives it, written as one field; a text is looked at
// where it is, not copied.
void putValue(QByteArray &out, const QVariant &value)
{
    // The pointer is read only after the type check, since constData gives untyped memory.
    if (value.typeId() == QMetaType::QString) {
        putField(out, *static_cast<const QString *>(value.constData()));
        return;
    }
    // The optional must outlive the call, because putField gets only a view of its text. No text
    // gives an empty quoted field.
    const std::optional<QString> text = read::text(value);
    putField(out, text ? QStringView(*text) : QStringView());
}

// Starts with the byte order mark, by which spreadsheet programs recognise UTF-8. The nine titles
// must stay in the order in which CsvRows and csvDocument write their fields.
QByteArray csvHeader()
{
    return QString(QChar(0xFEFF)).toUtf8()
           + QByteArrayLiteral("No,Nama Lengkap,NIS,NISN,Kelas,Jenis Kelamin,Status,Nama Orang Tua,No HP Ortu\n");
}

// The CSV document written row by row while the database steps through the
// rows: a text cell's stored UTF-8 bytes go into the file as they are, with
// the quoting putField gives them; no value, record or text is made per cell.
class CsvRows
{
public:
    // The state sits behind a shared pointer because std::function stores a copy of its callable:
    // the copy the scan calls and the object localDocument keeps must fill the same buffer.
    CsvRows()
        : m_state(std::make_shared<State>())
    {
        m_state->out = csvHeader();
    }

    // What the rows handed over so far made; shared by every copy.
    QByteArray &document() const { return m_state->out; }

    // Appends one line to the document. Called once per row, in the order in which the rows are to
    // be numbered.
    void operator()(const RowCursor &row)
    {
        State &s = *m_state;
        // The column positions are worked out at the first row and then hold for the whole scan,
        // so one CsvRows serves one query.
        if (!s.located)
            s.locate(row);
        QByteArray &out = s.out;
        // Grows the buffer by more than double when under 512 bytes are free, so long exports
        // reallocate seldom: at 10000 bytes it asks for 24096. A longer row still fits, as the
        // appends grow the buffer themselves.
        if (out.capacity() - out.size() < 512)
            out.reserve(out.size() * 2 + 4096);
        out += '"';
        // Counts up before writing, so the first row is number 1.
        out += QByteArray::number(++s.number);
        out += "\",";
        put(out, row, s.name);
        out += ',';
        put(out, row, s.nis);
        out += ',';
        put(out, row, s.nisn);
        out += ',';
        put(out, row, s.className);
        out += ',';
        out += s.gender(row);
        // The status can be fixed text because localDocument selects only rows with is_active = 1.
        out += ",\"Aktif\",";
        // Only a NULL parent name falls back to the father's; an empty stored text is written as
        // empty.
        put(out, row, row.isNull(s.parentName) ? s.fatherName : s.parentName);
        out += ',';
        put(out, row, s.parentPhone);
        out += '\n';
    }

private:
    struct State
    {
        void locate(const RowCursor &row)
        {
            // Pairs each column name with the member that takes its position. Names outside this
            // list, such as id, are passed over, and a member whose column never comes up keeps
            // its -1.
            const std::pair<const char *, int *> wanted[] = {
                {"name", &name},           {"nis", &nis},
                {"nisn", &nisn},           {"gender", &genderAt},
                {"class_name", &className}, {"parent_name", &parentName},
                {"father_name", &fatherName}, {"parent_phone", &parentPhone}};
            for (int i = 0; i < row.columnCount(); ++i) {
                const QString column = row.columnName(i);
                for (const auto &[label, at] : wanted) {
                    if (column == QLatin1String(label))
                        *at = i;
                }
            }
            located = true;
        }
        // The gender field of a row; a school stores a handful of spellings,
        // each read once.
        QByteArrayView gender(const RowCursor &row)
        {
            // The result is a view into this state, either the list or unstored, so it must be
            // used before the next call; operator() appends it at once.
            const std::optional<QByteArrayView> stored = row.text(genderAt);
            if (stored) {
                // Compares the stored bytes as they are, so "L" and "l" take an entry each. Going
                // through as_const keeps the loop from detaching the list.
                for (const auto &[spelling, field] : std::as_const(genders)) {
                    if (QByteArrayView(spelling) == *stored)
                        return field;
                }
            }
            QByteArray field;
            putField(field, StudentModel::parseGender(row.value(genderAt)));
            // A value without text has no spelling to remember. Its field is parked in a member
            // because the local one is gone when the view is read.
            if (!stored)
                return (unstored = field);
            // Holds the list to 16 entries by dropping the oldest, so a column full of odd
            // spellings cannot make the search per row ever longer.
            if (genders.size() >= 16)
                genders.removeFirst();
            genders.append({stored->toByteArray(), field});
            return genders.last().second;
        }

        QByteArray out;
        bool located = false;
        int name = -1, nis = -1, nisn = -1, genderAt = -1, className = -1, parentName = -1, fatherName = -1,
            parentPhone = -1;
        int number = 0;
        QList<std::pair<QByteArray, QByteArray>> genders;
        QByteArray unstored;
    };

    // One cell as putValue writes its value.
    static void put(QByteArray &out, const RowCursor &row, int column)
    {
        // A cell that gives no text, such as a number, takes the slower way through its QVariant.
        const std::optional<QByteArrayView> text = row.text(column);
        if (!text) {
            putValue(out, row.value(column));
            return;
        }
        const QByteArrayView bytes = *text;
        // The quick path below works byte by byte and is used only for pure ASCII, where it gives
        // the same bytes as putField.
        const auto wide = std::find_if(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
        if (wide != bytes.end()) {
            // Beyond ASCII the text is read as the value would be (a broken
            // sequence becomes the replacement character).
            putField(out, QString::fromUtf8(bytes));
            return;
        }
        out += '"';
        // The same apostrophe rule as in putField; the two must change together, or a field would
        // depend on which path wrote it.
        if (!bytes.isEmpty() && bytes != "-") {
            const char c = bytes.front();
            if (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r')
                out += '\'';
        }
        // Copies whole runs instead of single bytes. For a"b the run up to and including the quote
        // goes out, then a second quote, and the append after the loop adds the b, giving a""b.
        qsizetype from = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '"') {
                out.append(bytes.sliced(from, i + 1 - from));
                out += '"';
                from = i + 1;
            }
        }
        out.append(bytes.sliced(from));
        out += '"';
    }

    std::shared_ptr<State> m_state;
};

} // namespace

// Does not look at isActive and writes every record as "Aktif", so the caller passes active
// students only. An empty list gives just the header line.
QByteArray csvDocument(const QList<StudentModel> &students)
{
    QByteArray out = csvHeader();
    // 120 bytes per student is only an estimate to save reallocations; longer rows still fit.
    out.reserve(out.size() + students.size() * 120);
    int number = 0;
    for (const StudentModel &s : students) {
        out += '"';
        out += QByteArray::number(++number);
        out += "\",";
        putField(out, s.name);
        out += ',';
        putField(out, s.nis);
        out += ',';
        putField(out, s.nisn);
        out += ',';
        putField(out, s.className);
        out += ',';
        putField(out, genderLetter(s.gender));
        out += ",\"Aktif\",";
        putField(out, s.parentName ? QStringView(*s.parentName) : QStringView());
        out += ',';
        putField(out, s.parentPhone ? QStringView(*s.parentPhone) : QStringView());
        out += '\n';
    }
    return out;
}

// Collects the page as lines and joins them once. The label goes into the title and the filter's
// own text under the heading; the print button is hidden by the print style, so it does not appear
// on paper.
QByteArray htmlDocument(const QString &label, const QString &classFilter, const QList<StudentModel> &students,
                        const QDateTime &printedAt)
{
    // Every text that comes from data must pass through this, or a name holding < or & would be
    // read as markup.
    const auto e = [](const QString &text) { return text.toHtmlEscaped(); };
    QStringList lines;
    lines << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("<head>")
          << QStringLiteral("<meta charset=\"utf-8\">")
          << QStringLiteral("<title>Data Siswa - ") + e(label) + QStringLiteral("</title>")
          << QStringLiteral("<style>")
          << QStringLiteral("body { font-family: Arial, sans-serif; margin: 30px; color: #1e293b; }")
          << QStringLiteral("h2 { text-align: center; margin-bottom: 4px; }")
          << QStringLiteral(".sub { text-align: center; color: #64748b; font-size: 13px; margin-top: 0; }")
          << QStringLiteral("table { width: 100%; border-collapse: collapse; margin-top: 20px; font-size: 12px; }")
          << QStringLiteral("th, td { border: 1px solid #cbd5e1; padding: 8px 10px; text-align: left; }")
          << QStringLiteral("th { background: #f1f5f9; font-weight: bold; }")
          << QStringLiteral("tr:nth-child(even) { background: #f8fafc; }")
          << QStringLiteral("button { background: #7c3aed; color: white; border: none; border-radius: 6px; "
                            "cursor: pointer; padding: 8px 16px; margin-bottom: 12px; }")
          << QStringLiteral("@media print { button { display: none; } }") << QStringLiteral("</style>")
          << QStringLiteral("</head>") << QStringLiteral("<body>") << QStringLiteral("<h2>DAFTAR PESERTA DIDIK</h2>")
          << QStringLiteral("<p class=\"sub\">Rombel: ") + e(classFilter) + QStringLiteral(" | Dicetak pada: ")
                 + e(dates::printedStamp(printedAt)) + QStringLiteral("</p>")
          << QStringLiteral("<button onclick=\"window.print()\">Cetak / Simpan PDF</button>")
          << QStringLiteral("<table>")
          << QStringLiteral("<thead><tr><th>No</th><th>NIS</th><th>NISN</th><th>Nama Siswa</th><th>JK</th>"
                            "<th>Kelas</th><th>Orang Tua</th><th>No Kontak</th></tr></thead>")
          << QStringLiteral("<tbody>");
    int number = 0;
    for (const StudentModel &s : students) {
        // All eight values go into one arg call, which fills the places in a single pass; with
        // chained calls a name containing "%5" would itself be filled in.
        lines << QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td><b>%4</b></td><td>%5</td><td>%6</td>"
                                "<td>%7</td><td>%8</td></tr>")
                     .arg(QString::number(++number), e(s.nis), e(orDash(s.nisn)), e(s.name), e(genderLetter(s.gender)),
                          e(orDash(s.className)), e(orDash(s.parentName)), e(orDash(s.parentPhone)));
    }
    lines << QStringLiteral("</tbody>") << QStringLiteral("</table>") << QStringLiteral("</body>")
          << QStringLiteral("</html>");
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

namespace {

// The bytes of the local file, or why they could not be made.
struct LocalDocument
{
    QByteArray bytes;
    // Empty means the bytes can be used; exportStudents checks this first.
    QString failure;
};

// The local file's content, read and made off the UI thread: the CSV as the
// database steps through the rows, the HTML page on a worker.
QCoro::Task<LocalDocument> localDocument(Request request, QString gender, QString search, bool csv, QString label,
                                         QDateTime printedAt)
{
    // Errors are caught and handed back as text, so the task itself does not throw, whether
    // exportStudents awaits it or no longer needs it.
    LocalDocument made;
    try {
        // The conditions use placeholders, and args must grow in the same order as the question
        // marks in the text.
        QString where = QStringLiteral("is_active = 1");
        QVariantList args;
        if (request.classFilter != StudentProvider::allClasses) {
            where += QStringLiteral(" AND (class_name = ? OR LOWER(class_name) = ?)");
            // The exact comparison also finds a class whose letters the database's LOWER and Qt's
            // toLower would fold differently.
            args << request.classFilter << request.classFilter.toLower();
        }
        if (gender == QLatin1String("male")) {
            where += QStringLiteral(" AND (LOWER(gender) = ? OR LOWER(gender) = ?)");
            // Both the word and the single letter are matched, as either may be stored; an empty
            // gender adds no condition.
            args << QStringLiteral("male") << QStringLiteral("l");
        } else if (gender == QLatin1String("female")) {
            where += QStringLiteral(" AND (LOWER(gender) = ? OR LOWER(gender) = ?)");
            args << QStringLiteral("female") << QStringLiteral("p");
        }
        if (!search.isEmpty()) {
            const QStringList columns = {QStringLiteral("name"), QStringLiteral("nis"), QStringLiteral("nisn")};
            where += QStringLiteral(" AND ") + sql_like::anyColumnContains(columns, search, args);
        }
        // Only the columns the file shows.
        Database *db = co_await LocalDatabase::database();
        const QString sql = QStringLiteral("SELECT id, name, nis, nisn, gender, class_name, parent_name, father_name, "
                                           "parent_phone, is_active FROM students WHERE ")
                            + where + QStringLiteral(" ORDER BY name ASC");
        if (csv) {
            // Kept outside the function object so that the finished buffer can be reached after
            // the scan.
            const CsvRows rows;
            std::function<void(const RowCursor &)> visit = rows;
            co_await db->scan(sql, args, visit);
            // Safe to move out only now that the scan is over, as the copy inside visit shares
            // this buffer.
            made.bytes = std::move(rows.document());
        } else {
            Table table = co_await db->rawTable(sql, args);
            const QString classFilter = request.classFilter;
            // The table is moved into the job and on into studentsOf, so its rows are not copied;
            // the lambda is mutable because moving out changes its capture.
            auto job = [table = std::move(table), label, classFilter, printedAt]() mutable {
                return htmlDocument(label, classFilter, studentsOf(std::move(table)), printedAt);
            };
            auto page = QtConcurrent::run(std::move(job));
            made.bytes = co_await page;
        }
    } catch (...) {
        made.failure = errorText(std::current_exception());
    }
    co_return made;
}

} // namespace

// The arguments are taken by value, because the coroutine outlives the caller's expression when it
// suspends.
QCoro::Task<ExportResult> exportStudents(Request request, QList<ClassModel> classes)
{
    ExportResult result;
    const QString extension = extensionFor(request.format);
    const ClassChoice choice = classChoice(request.classFilter, classes);
    const QString gender = genderKey(request.genderFilter);
    const QString search = request.search.trimmed();
    QVariantMap query;
    // Each condition goes into the query only when it is set, so the server sees no empty filters.
    if (choice.classId)
        query.insert(QStringLiteral("class_id"), *choice.classId);
    if (!gender.isEmpty())
        query.insert(QStringLiteral("gender"), gender);
    if (!search.isEmpty()) {
        query.insert(QStringLiteral("q"), search);
        query.insert(QStringLiteral("search"), search);
    }
    // The time to the second keeps the names of successive exports apart. Server and local file
    // share this base and differ in their extension.
    const QString stamp = Clock::now().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    const QString base = QStringLiteral("data-siswa-") + choice.label + QLatin1Char('-') + stamp;
    const bool csv = extension == QLatin1String("xlsx");

    try {
        const QString folder = platform::exportFolder(platform::ExportFolder::homeDownloads);
        // mkpath also succeeds when the folder is already there, so only a real failure ends the
        // export here.
        if (!QDir().mkpath(folder))
            throw std::runtime_error(("folder " + QDir::toNativeSeparators(folder) + " tidak dapat dibuat").toStdString());

        // The server's file first; any failure there falls back to a local one.
        // The local file is made while the server is asked, so the clerk
        // waits for the longer of the two, not for both; it is written only
        // when the server gives no file (else its work is dropped). The
        // local read is queued first, so the database steps through the rows
        // while this thread builds and sends the request; the session the
        // request reads is kept after its first read, so it seldom waits.
        QCoro::Task<LocalDocument> local =
            localDocument(request, gender, search, csv, choice.label, Clock::now());
        const QString path = QStringLiteral("/students/export/") + (csv ? QStringLiteral("excel")
                                                                        : QStringLiteral("pdf"));
        // Streamed straight into its file, which it replaces only when it is
        // whole and of the kind asked for: a proxy's page is no spreadsheet.
        const QString serverFile = QDir(folder).filePath(base + QLatin1Char('.') + extension);
        QCoro::Task<api_http::Answer> asked =
            api_http::download(path, query, serverFile, fileHeadsFor(extension));
        try {
            const api_http::Answer answer = co_await std::move(asked);
            // Both are needed: a 200 answer whose content was not the expected kind is not saved,
            // and then the local file takes over.
            if (answer.status == 200 && answer.saved) {
                result.outcome = Outcome::ok();
                result.made = ExportMade::serverFile;
                result.path = QDir::toNativeSeparators(serverFile);
                co_return result;
            }
            // Content came but was not kept, so the problem is recorded in the result while the
            // export goes on with the local file. An empty answer falls back without a note.
            if (!answer.head.isEmpty()) {
                qWarning().noquote() << "[StudentExport] the server's file is no" << extension << "file";
                result.serverFileProblem = unusableServerFile(extension);
            }
        } catch (...) {
            const api_http::Failure failure = api_http::describe(std::current_exception());
            qDebug().noquote() << "[StudentExport] server export failed:" << failure.text;
            // Only a failure after a success status is reported to the user; being offline or
            // getting an error status is an ordinary reason for the local file and is just logged.
            if (failure.hasAnswer && failure.status >= 200 && failure.status < 300)
                result.serverFileProblem = failure.text;
        }

        // Stands after the handler because co_await is not allowed inside a catch block. The work
        // began before the download, so it may be finished already.
        LocalDocument document = co_await std::move(local);
        if (!document.failure.isEmpty())
            throw std::runtime_error(document.failure.toStdString());
        const QString file = QDir(folder).filePath(base + (csv ? QStringLiteral(".csv") : QStringLiteral(".html")));
        // Written, and its bytes freed, on a worker.
        auto job = [bytes = std::move(document.bytes), file]() mutable -> QString {
            QString failure;
            try {
                writeFile(file, bytes);
            } catch (...) {
                failure = errorText(std::current_exception());
            }
            bytes = QByteArray();
            return failure;
        };
        auto written = QtConcurrent::run(std::move(job));
        const QString failure = co_await written;
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        result.outcome = Outcome::ok();
        result.made = csv ? ExportMade::localCsv : ExportMade::localHtml;
        result.path = QDir::toNativeSeparators(file);
    } catch (...) {
        // Clears the path so that a failed outcome does not point to a file. A problem noted with
        // the server's file stays in the result.
        result.outcome = Outcome::failure(errorText(std::current_exception()));
        result.path.clear();
        qWarning().noquote() << "[StudentExport] export failed:" << result.outcome.message;
    }
    co_return result;
}

} // namespace velto::student_export
