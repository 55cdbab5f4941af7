#pragma once

// A stand-in for the school's REST server on loopback, for tests and the
// development server: in-memory records, scripted answers per route and a
// log of every request it received. Records are plain Qt JSON values so a
// test can seed and read them; compare values, never raw JSON text.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velto::test {

// One request as the server saw it. The path is relative to the prefix.
struct RecordedRequest
{
    QString method;
    QString path;     // e.g. "/students/5" (prefix stripped, no query)
    QString fullPath; // as sent, prefix included
    QMap<QString, QString> query;
    QMap<QString, QString> headers; // names in lower case
    QByteArray rawBody;
    QJsonValue body = QJsonValue(QJsonValue::Undefined); // decoded JSON body; Undefined when empty or not JSON

    QString header(const QString &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QString &name) const { return headers.contains(name.toLower()); }
};

// A scripted answer. Without a body the default handler's answer is used
// with this status when `passThrough` is set, else a small error object.
struct FakeReply
{
    int status = 200;
    QJsonValue body = QJsonValue(QJsonValue::Undefined);
    std::optional<QByteArray> raw; // sent as is, with `contentType`
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool passThrough = false; // after the delay, let the normal handler answer
    // After the normal handler ran (and stored), the answer waits this long:
    // to a client with a shorter limit the request stored but never answered.
    int holdAnswerMs = 0;
    // After the normal handler ran (and stored), the connection is closed
    // without a byte of answer: a proxy that gave up after the commit.
    bool dropAfterStore = false;
    // The answer's body goes out one byte every this many ms (a slow drip).
    int dripEveryMs = 0;
    // The answer announces its whole length, sends this many bytes of its
    // body and closes the connection (a proxy or a line that gave out).
    int cutAfterBytes = -1;

    static FakeReply json(int status, QJsonValue body);
    static FakeReply error(int status, const QString &message = {});
    static FakeReply rawText(int status, QByteArray text, QByteArray contentType);
    static FakeReply delayed(int ms); // the normal answer, late
    // The normal handler runs (and stores), then the answer is held back.
    static FakeReply storedThenSilent(int ms);
    // The normal handler runs (and stores), then the connection is dropped.
    static FakeReply storedThenDropped();
    // The normal answer, one byte every `ms`.
    static FakeReply dripped(int ms);
    // The normal answer, cut off after `bytes` of its body.
    static FakeReply cutShort(int bytes);
};

struct FakeAccount
{
    QString email;
    QString username;
    QString password;
    QString token;    // generated when empty
    QJsonObject user; // the user object of the sign-in answer; filled when empty
};

class FakeSchoolServer
{
public:
    // `prefix` is the path below which every route lives, e.g. "/api".
    explicit FakeSchoolServer(QString prefix = QStringLiteral("/api"));
    ~FakeSchoolServer();
    FakeSchoolServer(const FakeSchoolServer &) = delete;
    FakeSchoolServer &operator=(const FakeSchoolServer &) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral one) on its own thread.
    bool start(int port = 0, const QString &host = QStringLiteral("127.0.0.1"));
    void stop();
    // Blocks until stop() is called from elsewhere (for a stand-alone program).
    void waitUntilStopped();
    bool isRunning() const;
    int port() const;
    QString prefix() const;
    // "http://127.0.0.1:<port>" followed by the prefix.
    QString baseUrl() const;

    // --- accounts and authentication ------------------------------------
    // Returns the account's token. Sign-in accepts the e-mail or the user name.
    QString addAccount(FakeAccount account);
    // The data routes answer 401 without a valid bearer token (default on).
    void setRequireAuth(bool required);
    // Gives the account a new token; the old one is refused from now on.
    QString rotateToken(const QString &identifier);
    QString tokenOf(const QString &identifier) const;

    // --- records ---------------------------------------------------------
    // Collections: "students", "employees", "classes", "academic_years"
    // (each with a "periods" list), "subjects", "master_subjects",
    // "subject_teachers", "schedule_categories", "schedule_periods",
    // "schedules", "letters", "templates", "grade_levels",
    // "student_attendance", "employee_attendance".
    QJsonArray records(const QString &collection) const;
    void setRecords(const QString &collection, const QJsonArray &items);
    // Adds an item; gives it the next free "id" when it has none. Returns it.
    QJsonObject addRecord(const QString &collection, QJsonObject item);
    std::optional<QJsonObject> record(const QString &collection, qint64 id) const;

    // The school object and the settings object of GET/POST "/settings".
    QJsonObject school() const;
    void setSchool(const QJsonObject &school);
    QJsonObject settings() const;
    void setSettings(const QJsonObject &settings);
    // {format, last_number, unit_code} of the letter numbering.
    QJsonObject numbering() const;
    void setNumbering(const QJsonObject &numbering);
    // The billing document of GET "/api/billing" (below the prefix).
    QJsonObject billing() const;
    void setBilling(const QJsonObject &document);
    // Ids as a database gives them: a deleted record's id is never given
    // again (off: the next id is the highest held plus one).
    void setIdsNeverReused(bool never);
    // Every record gone and the ids starting again from 1, as after a restore.
    void resetRecords();
    // A create or update of `collection` whose `field` another record holds
    // is refused 422 with `message` (e.g. a student's NISN).
    void setUniqueField(const QString &collection, const QString &field, const QString &message);
    // A student-attendance post is the whole sheet of its class, day and
    // session: the marks it does not name are dropped (off: merged by student).
    void setAttendanceReplacesDay(bool replaces);
    // Pages of the paged lists when the request gives no per_page.
    void setDefaultPageSize(int size);

    // --- scripting -------------------------------------------------------
    // `path` is relative to the prefix and matches the request path exactly
    // or a route pattern such as "/students/{id}"; method "*" matches any.
    // A persistent script answers every matching request until cleared.
    void script(const QString &method, const QString &path, FakeReply reply);
    // The next `times` matching requests get this answer, then the normal one.
    void scriptNext(const QString &method, const QString &path, FakeReply reply, int times = 1);
    void failNext(const QString &method, const QString &path, int times = 1, int status = 500);
    void clearScripts();
    // Runs instead of the normal handler (after scripts); for odd cases.
    using Handler = std::function<FakeReply(const RecordedRequest &)>;
    void setHandler(const QString &method, const QString &path, Handler handler);

    // --- request log -----------------------------------------------------
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString &method, const QString &path) const;
    int count(const QString &method, const QString &path) const;
    std::optional<RecordedRequest> lastRequest() const;
    void clearLog();
    // Waits (running the caller's event loop) until the server has answered
    // or dropped `times` requests matching method and path since the start
    // or the last clearLog(); false when `timeoutMs` passed first.
    bool waitAnswered(const QString &method, const QString &path, int times = 1, int timeoutMs = 5000) const;
    int answeredCount(const QString &method, const QString &path) const;

    // Fills the records with one Indonesian sample school (the dev server).
    void seedSampleSchool();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace velto::test
