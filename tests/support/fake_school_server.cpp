/*
 * Runs an HTTP server inside the test process that plays the school's backend. A request of any
 * registered HTTP method goes through one dispatch function, which records it, finds a route, and
 * lets a scripted reply, then a test's own handler, then the built-in route decide the answer. The
 * built-in routes read and change JSON arrays kept in memory by collection name, so what one
 * request stores the next one sees. One mutex guards that data, the scripts and the logs; the
 * test's thread takes it in the public methods and the server's threads take it in dispatch. Waits
 * made on purpose listen for the stopping flag, so stop() can end them early before it joins the
 * accept thread.
 */
#include "support/fake_school_server.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velto::test {

namespace {

// QJsonDocument holds only an object or an array at its top level, so a bare value needs the
// detour through a list below.
QByteArray jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: encode it inside a list and drop the brackets.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the value true the list reads "[true]", six characters, and mid(1, 4) leaves "true".
    // Undefined becomes null inside a list, so it comes out as "null".
    return text.mid(1, text.size() - 2);
}

// Local time with milliseconds and no zone suffix. The fixed width makes text order the same as
// time order, which the sync-pull route relies on when it compares these stamps as strings.
QString nowIso()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// Reads an id sent as a number or as text, so 7 and "7" compare equal wherever ids are matched.
// Anything else, including a missing field or text that is no number, gives 0, which add() takes
// to mean that no id was given.
qint64 idOf(const QJsonValue &value)
{
    if (value.isDouble())
        return static_cast<qint64>(value.toDouble());
    if (value.isString())
        return value.toString().toLongLong();
    return 0;
}

// Compares segment by segment and skips empty ones, so a trailing or doubled slash makes no
// difference. The pattern "/students/{id}" against "/students/7" matches and yields id = "7";
// against "/students" the segment counts differ and it fails.
bool matchPattern(const QString &pattern, const QString &path, QMap<QString, QString> *params)
{
    const QStringList want = pattern.split('/', Qt::SkipEmptyParts);
    const QStringList have = path.split('/', Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return false;
    // Collected apart and handed over only after the last segment has matched, so a failed match
    // leaves the caller's map as it was. Callers that want just the yes or no pass a null pointer.
    QMap<QString, QString> found;
    for (int i = 0; i < want.size(); ++i) {
        if (want[i].startsWith('{') && want[i].endsWith('}'))
            found.insert(want[i].mid(1, want[i].size() - 2), have[i]);
        else if (want[i] != have[i])
            return false;
    }
    if (params)
        *params = found;
    return true;
}

// Adds the success flag that the built-in answers carry, replacing any "success" already in the
// body.
QJsonObject ok(QJsonObject body = {})
{
    body.insert("success", true);
    return body;
}

} // namespace

FakeReply FakeReply::json(int status, QJsonValue body)
{
    FakeReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// An empty message gets a default text for the status. Dispatch depends on this to give a body to
// a scripted reply that has nothing but a status.
FakeReply FakeReply::error(int status, const QString &message)
{
    QString text = message;
    if (text.isEmpty())
        text = status == 401 ? QStringLiteral("Unauthenticated.") : QStringLiteral("Server error %1").arg(status);
    return json(status, QJsonObject{{"success", false}, {"message", text}});
}

// Once raw is set it takes precedence over the JSON body when dispatch sends the answer, and the
// content type given here goes out with it.
FakeReply FakeReply::rawText(int status, QByteArray text, QByteArray contentType)
{
    FakeReply r;
    r.status = status;
    r.raw = std::move(text);
    r.contentType = std::move(contentType);
    return r;
}

// The wait comes after the handler or route has run: the change is in the records while the client
// still waits. The answer is sent when the time is up, so the client's own timeout must be shorter
// than ms for it to miss the answer.
FakeReply FakeReply::storedThenSilent(int ms)
{
    FakeReply r;
    r.passThrough = true;
    r.holdAnswerMs = ms;
    return r;
}

// The request takes its full effect, then the connection is shut down in place of an answer. A
// client that retries will therefore repeat a write that was already stored.
FakeReply FakeReply::storedThenDropped()
{
    FakeReply r;
    r.passThrough = true;
    r.dropAfterStore = true;
    return r;
}

// The headers announce the full length but only this many bytes of the body follow. Zero is a
// valid value and means that no byte of the body is sent.
FakeReply FakeReply::cutShort(int bytes)
{
    FakeReply r;
    r.passThrough = true;
    r.cutAfterBytes = bytes;
    return r;
}

// The full answer arrives, one byte every ms milliseconds, so the time it takes grows with the
// size of the body.
FakeReply FakeReply::dripped(int ms)
{
    FakeReply r;
    r.passThrough = true;
    r.dripEveryMs = ms;
    return r;
}

namespace {

// The library gives a handler no socket, so the connection is found by its
// two ports and shut down: the client reads an end of stream and no answer.
bool dropConnection(int localPort, int remotePort)
{
#ifdef __linux__
    // This directory lists the descriptors open in this process, so each one can be asked for the
    // ports it joins.
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool dropped = false;
    while (dirent *entry = readdir(dir)) {
        // The entries "." and ".." turn into 0 here and fall out with the standard streams in the
        // next check.
        const int fd = atoi(entry->d_name);
        struct stat info{};
        if (fd <= 2 || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Only IPv4 sockets are considered. A listening socket has no peer, so getpeername fails
        // on it and it is passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0 || local.sin_family != AF_INET
            || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        // Both ports are needed, as the server's connections all share the local one. A client in
        // the same process holds the other end with the two ports swapped, so its socket does not
        // match.
        if (ntohs(local.sin_port) == localPort && ntohs(peer.sin_port) == remotePort) {
            // Shut down but not closed: the library still owns the descriptor and will close it.
            // Closing it here would free the number for another file or socket while the library
            // goes on using it.
            shutdown(fd, SHUT_RDWR);
            dropped = true;
            break;
        }
    }
    closedir(dir);
    return dropped;
#else
    // Without this directory to search, nothing is dropped and the caller falls back to a warning
    // and a plain 500.
    Q_UNUSED(localPort);
    Q_UNUSED(remotePort);
    return false;
#endif
}

// Header put on the answers that dispatch counts itself. The logger set in the constructor skips
// an answer carrying it, so that no request is counted twice.
const char *const kDroppedMark = "X-Fake-Dropped";

} // namespace

// Here the wait comes before the handler or route runs, so the records stay unchanged until it is
// over. With storedThenSilent the order is the other way round.
FakeReply FakeReply::delayed(int ms)
{
    FakeReply r;
    r.delayMs = ms;
    r.passThrough = true;
    return r;
}

// Holds the state behind the public class together with the route table. Route functions run with
// the mutex held, so they use the helpers here directly; calling a public method of the server
// from a route would lock the same mutex again and hang.
struct FakeSchoolServer::Impl
{
    // Lives for one route call: req refers to dispatch's local request, so a route must not keep a
    // Ctx after it returns.
    struct Ctx
    {
        const RecordedRequest &req;
        QMap<QString, QString> params;
        // Gives 0 when the pattern has no such placeholder or the segment is not a number.
        qint64 id(const char *name = "id") const { return params.value(QString::fromLatin1(name)).toLongLong(); }
        // A body that is missing or is not an object reads as an empty object, so routes can look
        // up fields without checking first.
        QJsonObject body() const { return req.body.toObject(); }
    };
    using RouteFn = std::function<FakeReply(Impl &, const Ctx &)>;
    // The pattern may hold "{name}" segments, which matchPattern turns into the params of Ctx.
    // needsAuth counts only while requireAuth is on.
    struct Route
    {
        QString method;
        QString pattern;
        bool needsAuth;
        RouteFn fn;
    };
    // A planned reply for matching requests. Method and path may each be "*", and the path may
    // also be a route's pattern as it was registered.
    struct Script
    {
        QString method;
        QString path;
        FakeReply reply;
        int remaining; // -1: until cleared
    };

    // Either empty or a path with a leading slash and no trailing one; the constructor brings it
    // into that form and the prefix checks depend on it.
    QString prefix;
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> listening{false}; // true from the start of the accept loop's thread until it ends
    int port = 0;
    // Stays true after the accept loop has ended by itself, until stop() or waitUntilStopped() has
    // joined the thread. It answers whether there is a thread to clean up, while listening tells
    // whether the loop's thread is still at work.
    bool running = false;

    mutable std::mutex mutex;
    // Wakes the waits for delayed, held and dripped answers when stop() sets stopping, so a long
    // scripted wait does not hold up the end of a test.
    std::condition_variable stopCv;
    bool stopping = false;

    // One array of objects per collection name. A name not used before reads as an empty array, so
    // no collection has to be set up first.
    QMap<QString, QJsonArray> collections;
    // A database's ids: a deleted record's id is never given again.
    bool idsNeverReused = false;
    // Kept up to date by add() even while idsNeverReused is off, so switching it on later still
    // takes account of ids handed out before.
    QMap<QString, qint64> highestId;
    QList<std::tuple<QString, QString, QString>> uniqueFields; // collection, field, refusal message
    bool attendanceReplacesDay = false;
    // A server always knows its school; tests that need another set it.
    QJsonObject school{{"id", 1}, {"school_name", "Sekolah Uji"}};
    QJsonObject settings;
    // The number leased last, so with 0 the first lease starts at 1.
    QJsonObject numbering{{"format", "{KLASIFIKASI}/{NO}/{UNIT}/{BULAN_ROMAWI}/{TAHUN}"},
                          {"last_number", 0},
                          {"unit_code", "SMP"}};
    QJsonObject billing;
    QList<FakeAccount> accounts;
    bool requireAuth = true;
    int defaultPageSize = 15;
    QList<Script> scripts;
    // Searched from the front, so of two handlers that match the same request the one added first
    // answers.
    QList<std::tuple<QString, QString, Handler>> handlers;
    // Holds requests as they arrive, before any wait or answer, while answered below holds those
    // that are finished. A test can so tell that a request came in but is still being held.
    QList<RecordedRequest> log;
    // (method, path) of every request answered or dropped, in order.
    QList<QPair<QString, QString>> answered;
    mutable std::condition_variable answeredCv;
    // Filled by the constructor and left alone afterwards, which lets dispatch keep a pointer to
    // an entry even while it has released the mutex.
    QList<Route> routes;

    // Must agree with the path that dispatch works out, or the logger would record an answer under
    // another name than the request. With the prefix "/api", "/api/students" gives "/students",
    // and "/apis" lies outside because the character after the prefix is no slash, so it gives
    // "/".
    QString relativePath(const std::string &fullPath) const
    {
        const QString full = QString::fromStdString(fullPath);
        const bool inPrefix = prefix.isEmpty() || full == prefix || full.startsWith(prefix + '/');
        const QString path = inPrefix ? full.mid(prefix.size()) : QString();
        return path.isEmpty() ? QStringLiteral("/") : path;
    }
    // Takes the mutex itself, so the caller must not hold it. It is released before the waiters
    // are woken, as they need it at once to count again.
    void noteAnswered(const QString &method, const QString &path)
    {
        {
            std::lock_guard lock(mutex);
            answered.append({method, path});
        }
        answeredCv.notify_all();
    }

    Impl();

    // --- helpers used under the lock ----------------------------------
    QJsonArray &col(const QString &name) { return collections[name]; }

    // One more than the highest id present. With records 1, 2 and 3 added and 3 deleted, the next
    // id is 3 again, or 4 when idsNeverReused is on because highestId still remembers 3.
    qint64 nextId(const QString &name) const
    {
        qint64 max = idsNeverReused ? highestId.value(name) : 0;
        for (const QJsonValue &v : collections.value(name))
            max = std::max(max, idOf(v.toObject().value("id")));
        return max + 1;
    }

    // The message of a create or update whose unique field another record holds.
    std::optional<QString> takenBy(const QString &name, const QJsonObject &item, qint64 ownId) const
    {
        for (const auto &[collection, field, message] : uniqueFields) {
            if (collection != name)
                continue;
            // Values are compared as text, so a field holding a number reads as empty here and
            // does not take part.
            const QString value = item.value(field).toString();
            // Empty means not given, so several records may leave a unique field blank.
            if (value.isEmpty())
                continue;
            for (const QJsonValue &v : collections.value(name)) {
                const QJsonObject other = v.toObject();
                // An update passes its own id, so a record may keep the value it already holds. A
                // create passes 0, as its record has no id yet.
                if (idOf(other.value("id")) != ownId && other.value(field).toString() == value)
                    return message;
            }
        }
        return std::nullopt;
    }

    // Periods are stored inside their year, yet their ids are unique across all years, so the
    // search goes through each year's list.
    qint64 nextPeriodId() const
    {
        qint64 max = 0;
        for (const QJsonValue &y : collections.value("academic_years"))
            for (const QJsonValue &p : y.toObject().value("periods").toArray())
                max = std::max(max, idOf(p.toObject().value("id")));
        return max + 1;
    }

    // Gives the position of the first record with this id, or -1. The position holds only until
    // the array is next changed, so routes look it up and use it under one lock.
    int indexOf(const QString &name, qint64 id) const
    {
        const QJsonArray items = collections.value(name);
        for (int i = 0; i < items.size(); ++i)
            if (idOf(items[i].toObject().value("id")) == id)
                return i;
        return -1;
    }

    // Stores the record and returns it as stored, with the id and the time stamps filled in. It
    // does not look for another record with the same id.
    QJsonObject add(const QString &name, QJsonObject item)
    {
        // A positive id that came with the item is kept, which lets a test seed records under ids
        // it knows. A missing, zero or unreadable one is replaced.
        if (idOf(item.value("id")) <= 0)
            item.insert("id", nextId(name));
        if (!item.contains("created_at"))
            item.insert("created_at", nowIso());
        // Set on each add, even if the item brought its own value, while a created_at that came
        // with it is kept.
        item.insert("updated_at", nowIso());
        highestId[name] = std::max(highestId.value(name), idOf(item.value("id")));
        col(name).append(item);
        return item;
    }

    // An empty token matches nobody, so a request without a usable Authorization header does not
    // get in through an account whose token is empty.
    const FakeAccount *accountForToken(const QString &token) const
    {
        for (const FakeAccount &a : accounts)
            if (!token.isEmpty() && a.token == token)
                return &a;
        return nullptr;
    }

    // Emails are compared without regard to case, usernames exactly. The result points into the
    // accounts list, so it may be used only under the lock and before the list grows.
    FakeAccount *accountFor(const QString &identifier)
    {
        for (FakeAccount &a : accounts)
            if ((!a.email.isEmpty() && a.email.compare(identifier, Qt::CaseInsensitive) == 0)
                || (!a.username.isEmpty() && a.username == identifier))
                return &a;
        return nullptr;
    }

    // Filters first and pages afterwards, so total and last_page describe the search result and
    // not the whole collection.
    FakeReply paged(QJsonArray items, const RecordedRequest &req) const
    {
        // "q" is read only when "search" is absent; a "search" that is present but empty turns the
        // filter off.
        const QString search = req.query.value("search", req.query.value("q")).trimmed().toLower();
        if (!search.isEmpty()) {
            QJsonArray kept;
            for (const QJsonValue &v : items) {
                const QJsonObject o = v.toObject();
                // Only text fields count: a nis stored as a number reads as empty and cannot be
                // found.
                const QString hay = (o.value("name").toString() + ' ' + o.value("full_name").toString() + ' '
                                     + o.value("nis").toString() + ' ' + o.value("nisn").toString() + ' '
                                     + o.value("nip").toString())
                                        .toLower();
                if (hay.contains(search))
                    kept.append(v);
            }
            items = kept;
        }
        // Text that is no number reads as 0 and is raised to 1, as is a negative value. This also
        // keeps the division below from dividing by zero.
        const int perPage = std::max(1, req.query.value("per_page", QString::number(defaultPageSize)).toInt());
        const int page = std::max(1, req.query.value("page", "1").toInt());
        const int total = items.size();
        // Rounds up: 31 items at 15 a page give (31 + 14) / 15 = 3 pages. An empty list still
        // reports one page, since (0 + 14) / 15 is 0 and is raised to 1.
        const int lastPage = std::max(1, (total + perPage - 1) / perPage);
        QJsonArray data;
        // Page 3 of those 31 items runs from index 30 up to min(31, 45) = 31 and holds one item. A
        // page past the end gives an empty list, not an error.
        for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
            data.append(items[i]);
        return FakeReply::json(200, ok({{"data", data},
                                        {"current_page", page},
                                        {"last_page", lastPage},
                                        {"per_page", perPage},
                                        {"total", total}}));
    }

    // Registers list, create, read, update and delete for one collection; label opens the messages
    // of the three that write. A caller that needs other behaviour for one of these registers the
    // same method and path again afterwards, and dispatch takes the later one.
    void crud(const QString &path, const QString &name, bool pagedList, const QString &label)
    {
        if (pagedList) {
            // The name is captured by value because the route lives on long after this call has
            // returned.
            routes.append({"GET", path, true, [name](Impl &s, const Ctx &c) { return s.paged(s.col(name), c.req); }});
        } else {
            routes.append({"GET", path, true, [name](Impl &s, const Ctx &) {
                               return FakeReply::json(200, ok({{"data", s.col(name)}}));
                           }});
        }
        routes.append({"POST", path, true, [name, label](Impl &s, const Ctx &c) {
                           QJsonObject item = c.body();
                           // The server hands out the id, so one sent by the client is dropped
                           // before add() could keep it.
                           item.remove("id");
                           if (const auto taken = s.takenBy(name, item, 0))
                               return FakeReply::json(422, QJsonObject{{"success", false}, {"message", *taken}});
                           item = s.add(name, item);
                           return FakeReply::json(201, ok({{"message", label + " berhasil ditambahkan."}, {"data", item}}));
                       }});
        routes.append({"GET", path + "/{id}", true, [name](Impl &s, const Ctx &c) {
                           const int i = s.indexOf(name, c.id());
                           if (i < 0)
                               return FakeReply::error(404, "Data tidak ditemukan.");
                           return FakeReply::json(200, ok({{"data", s.col(name)[i]}}));
                       }});
        routes.append({"PUT", path + "/{id}", true, [name, label](Impl &s, const Ctx &c) {
                           const int i = s.indexOf(name, c.id());
                           if (i < 0)
                               return FakeReply::error(404, "Data tidak ditemukan.");
                           // An update merges: the fields sent replace the stored ones and the
                           // rest stay, while the id is left as it is.
                           QJsonObject item = s.col(name)[i].toObject();
                           const QJsonObject body = c.body();
                           for (auto it = body.begin(); it != body.end(); ++it)
                               if (it.key() != "id")
                                   item.insert(it.key(), it.value());
                           // Checked on the merged record before anything is written, so a refused
                           // update leaves the stored one untouched.
                           if (const auto taken = s.takenBy(name, item, c.id()))
                               return FakeReply::json(422, QJsonObject{{"success", false}, {"message", *taken}});
                           item.insert("updated_at", nowIso());
                           s.col(name)[i] = item;
                           return FakeReply::json(200, ok({{"message", label + " berhasil diperbarui."}, {"data", item}}));
                       }});
        routes.append({"DELETE", path + "/{id}", true, [name, label](Impl &s, const Ctx &c) {
                           const int i = s.indexOf(name, c.id());
                           if (i < 0)
                               return FakeReply::error(404, "Data tidak ditemukan.");
                           // highestId is not lowered, which is how a deleted id stays used when
                           // idsNeverReused is on.
                           s.col(name).removeAt(i);
                           return FakeReply::json(200, ok({{"message", label + " berhasil dihapus."}}));
                       }});
    }

    void addRoutes();
    void addAcademicRoutes();
    void addCorrespondenceRoutes();
    void dispatch(const httplib::Request &req, httplib::Response &res);
};

FakeSchoolServer::Impl::Impl()
{
    // A later route for the same method and path replaces an earlier one, so within each group the
    // special routes must follow the crud() call whose route they take over.
    addRoutes();
    addAcademicRoutes();
    addCorrespondenceRoutes();
}

void FakeSchoolServer::Impl::addRoutes()
{
    auto login = [](Impl &s, const Ctx &c) {
        const QJsonObject b = c.body();
        QString id;
        // Takes the first of these names that is not blank, so clients may send the identifier
        // under different keys. With "login" blank and "email" filled, the email is used.
        for (const char *key : {"login", "identifier", "email", "username"}) {
            id = b.value(QLatin1String(key)).toString().trimmed();
            if (!id.isEmpty())
                break;
        }
        const QString password = b.value("password").toString();
        // Missing fields are refused with 422 before the accounts are searched, so a test can tell
        // an incomplete form from wrong credentials, which give 401.
        if (id.isEmpty() || password.isEmpty())
            return FakeReply::json(422, QJsonObject{{"message", "Data login belum lengkap."},
                                                    {"errors", QJsonObject{{"login", QJsonArray{"Email atau username wajib diisi."}}}}});
        const FakeAccount *a = s.accountFor(id);
        if (!a || a->password != password)
            return FakeReply::error(401, "Email/username atau kata sandi salah.");
        // Hands out the token the account already has; logging in twice gives the same one. After
        // rotateToken() a login is how a client gets the new one.
        return FakeReply::json(200, ok({{"message", "Login berhasil."}, {"token", a->token}, {"user", a->user}}));
    };
    // Both login paths share one function and need no token, since a client has none yet.
    routes.append({"POST", "/auth/login", false, login});
    routes.append({"POST", "/login", false, login});
    routes.append({"GET", "/ping", false, [](Impl &, const Ctx &) {
                       return FakeReply::json(200, ok({{"message", "pong"}, {"time", nowIso()}}));
                   }});
    routes.append({"GET", "/desktop/verify-school", false, [](Impl &s, const Ctx &) {
                       return FakeReply::json(200, ok({{"school", s.school}}));
                   }});

    // Students and staff.
    routes.append({"GET", "/students/generate-nis", true, [](Impl &s, const Ctx &c) {
                       // The number is the two-digit year, 02 for female or 01 for anything else,
                       // and the count of stored students plus one in four digits. In 2025, with
                       // 11 students stored, a female student gets "25", "02" and "0012", so
                       // "25020012". Nothing is reserved: asking again gives the same number until
                       // the number of students changes.
                       const bool female = c.req.query.value("gender").toLower() == "female";
                       const QString nis = QDate::currentDate().toString("yy") + (female ? "02" : "01")
                                           + QString::number(s.col("students").size() + 1).rightJustified(4, '0');
                       return FakeReply::json(200, ok({{"nis", nis}}));
                   }});
    for (const QString &who : {QStringLiteral("students"), QStringLiteral("employees")}) {
        routes.append({"GET", "/" + who + "/export/{format}", true, [](Impl &, const Ctx &c) {
                           const QString format = c.params.value("format");
                           // The bodies only begin like the real formats and carry no records;
                           // they let a client test its download and file handling. The explicit
                           // length is the 14 bytes of the text: four for the opening and ten for
                           // the rest.
                           if (format == "excel")
                               return FakeReply::rawText(200, QByteArray("PK\x03\x04velto-xlsx", 14),
                                                         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
                           if (format == "pdf")
                               return FakeReply::rawText(200, "%PDF-1.4\n% velto\n%%EOF\n", "application/pdf");
                           return FakeReply::error(404, "Format tidak dikenal.");
                       }});
    }
    crud("/students", "students", true, "Siswa");
    crud("/employees", "employees", true, "Pegawai");
    // Only checks that the employee exists and reports success; neither a record nor an account is
    // changed.
    routes.append({"POST", "/employees/{id}/reset-password", true, [](Impl &s, const Ctx &c) {
                       if (s.indexOf("employees", c.id()) < 0)
                           return FakeReply::error(404, "Pegawai tidak ditemukan.");
                       return FakeReply::json(200, ok({{"message", "Kata sandi berhasil direset."}}));
                   }});
    routes.append({"POST", "/employees/{id}/connect-user", true, [](Impl &s, const Ctx &c) {
                       const int i = s.indexOf("employees", c.id());
                       if (i < 0)
                           return FakeReply::error(404, "Pegawai tidak ditemukan.");
                       // Elements of a QJsonArray are read out as copies, so the changed employee
                       // has to be put back below for the change to last.
                       QJsonObject e = s.col("employees")[i].toObject();
                       QString username = e.value("nip").toString();
                       // An employee without a nip gets a made-up name, "pegawai7" for id 7. Only
                       // the employee record changes; no account for logging in is created.
                       if (username.isEmpty())
                           username = QStringLiteral("pegawai%1").arg(c.id());
                       e.insert("user_account", username);
                       e.insert("is_user_linked", 1);
                       s.col("employees")[i] = e;
                       return FakeReply::json(200, ok({{"message", "Akun user berhasil dihubungkan!"},
                                                       {"user", QJsonObject{{"username", username}}}}));
                   }});

    // Attendance.
    routes.append({"GET", "/student-attendance", true, [](Impl &s, const Ctx &c) {
                       QJsonArray out;
                       for (const QJsonValue &v : s.col("student_attendance")) {
                           const QJsonObject o = v.toObject();
                           // Each filter works only if its parameter was sent. The class is
                           // compared as a number, so a record holding "3" matches class_id=3,
                           // while the date must be the same text.
                           if (c.req.query.contains("class_id") && idOf(o.value("class_id")) != c.req.query.value("class_id").toLongLong())
                               continue;
                           if (c.req.query.contains("date") && o.value("date").toString() != c.req.query.value("date"))
                               continue;
                           out.append(o);
                       }
                       return FakeReply::json(200, ok({{"data", out}}));
                   }});
    routes.append({"POST", "/student-attendance", true, [](Impl &s, const Ctx &c) {
                       const QJsonObject b = c.body();
                       const qint64 classId = idOf(b.value("class_id"));
                       const QString date = b.value("date").toString();
                       // A reference to the very array that add() appends to, so marks stored for
                       // earlier rows are seen by the later ones. A student listed twice therefore
                       // ends up with the last row only.
                       QJsonArray &marks = s.col("student_attendance");
                       // In this mode the request stands for the whole class on that day and type:
                       // students it leaves out lose their mark. Otherwise only the students named
                       // in it are touched.
                       if (s.attendanceReplacesDay) {
                           // Runs from the end because removing an entry moves the ones behind it;
                           // going forward would skip the entry after each removal.
                           for (int i = marks.size() - 1; i >= 0; --i) {
                               const QJsonObject m = marks[i].toObject();
                               if (idOf(m.value("class_id")) == classId && m.value("date").toString() == date
                                   && m.value("type") == b.value("type"))
                                   marks.removeAt(i);
                           }
                       }
                       for (const QJsonValue &v : b.value("attendance").toArray()) {
                           const QJsonObject row = v.toObject();
                           const qint64 studentId = idOf(row.value("student_id"));
                           // An earlier mark of this student on this date goes away whatever its
                           // class or type, which leaves one mark per student and day.
                           for (int i = marks.size() - 1; i >= 0; --i) {
                               const QJsonObject m = marks[i].toObject();
                               if (idOf(m.value("student_id")) == studentId && m.value("date").toString() == date)
                                   marks.removeAt(i);
                           }
                           s.add("student_attendance", QJsonObject{{"class_id", classId},
                                                                   {"date", date},
                                                                   {"type", b.value("type")},
                                                                   {"student_id", studentId},
                                                                   {"status", row.value("status")},
                                                                   {"notes", row.value("notes")}});
                       }
                       return FakeReply::json(200, ok({{"message", "Presensi berhasil disimpan."}}));
                   }});
    // Stores the body as one new record each time; a second one for the same employee and day is
    // added beside the first.
    routes.append({"POST", "/employee-attendance", true, [](Impl &s, const Ctx &c) {
                       const QJsonObject item = s.add("employee_attendance", c.body());
                       return FakeReply::json(200, ok({{"message", "Presensi pegawai tersimpan."}, {"data", item}}));
                   }});

    // School settings and billing (the billing paths carry their own "/api").
    routes.append({"GET", "/settings", true, [](Impl &s, const Ctx &) {
                       return FakeReply::json(200, ok({{"school", s.school}, {"settings", s.settings}}));
                   }});
    routes.append({"POST", "/settings", true, [](Impl &s, const Ctx &c) {
                       const QJsonObject b = c.body();
                       // Every field sent is kept in settings under its own name, also those that
                       // the table below copies into the school record.
                       for (auto it = b.begin(); it != b.end(); ++it)
                           s.settings.insert(it.key(), it.value());
                       // A saved field replaces the school's value under every name the
                       // school record serves it by, so GET /settings and the letter pull
                       // give back what was saved; a name the record lacks is added once
                       // (a null or empty text for it stays absent).
                       static const QList<QPair<const char *, QList<const char *>>> toSchool = {
                           {"school_name", {"school_name", "name"}},
                           {"school_abbreviation", {"acronym"}},
                           {"school_slug", {"subdomain", "school_slug"}},
                           {"custom_domain", {"custom_domain"}},
                           {"level", {"level"}},
                           {"status", {"status"}},
                           {"established_year", {"established_year"}},
                           {"school_tagline", {"motto"}},
                           {"address", {"address"}},
                           {"village", {"village"}},
                           {"district", {"district"}},
                           {"state", {"state", "city"}},
                           {"province", {"province"}},
                           {"phone", {"phone"}},
                           {"email", {"email"}},
                           {"website", {"website"}},
                           {"logo_url", {"logo_url"}},
                           {"regency_logo_url", {"regency_logo_url"}},
                           {"favicon_url", {"favicon_url"}},
                           {"letter_header", {"kop_line1"}},
                           {"headmaster_name", {"principal_name"}},
                           {"headmaster_nip", {"principal_nip"}}};
                       // A value goes to each listed name the school record already has, and to
                       // the first name if it has none. When "state" is sent and the record has
                       // only "city", "city" changes and no "state" is added; with neither
                       // present, "state" is added.
                       for (const auto &[from, names] : toSchool) {
                           if (!b.contains(QLatin1String(from)))
                               continue;
                           // A null or empty value still overwrites a name that is present, so a
                           // field can be cleared. Only the adding of a new name is held back for
                           // such values.
                           const QJsonValue value = b.value(QLatin1String(from));
                           bool stored = false;
                           for (const char *name : names) {
                               if (s.school.contains(QLatin1String(name))) {
                                   s.school.insert(QLatin1String(name), value);
                                   stored = true;
                               }
                           }
                           if (!stored && !value.isNull() && value != QJsonValue(QString()))
                               s.school.insert(QLatin1String(names.first()), value);
                       }
                       return FakeReply::json(200, ok({{"message", "Pengaturan sekolah tersimpan."}}));
                   }});
    // Sent just as the test set it, without the success flag, so a test decides on the full shape
    // of this document.
    routes.append({"GET", "/api/billing", true, [](Impl &s, const Ctx &) { return FakeReply::json(200, s.billing); }});
    routes.append({"POST", "/api/billing/alert-settings", true, [](Impl &s, const Ctx &c) {
                       // Replaces the whole alert_settings block; fields left out of the request
                       // are gone afterwards.
                       s.billing.insert("alert_settings", c.body());
                       return FakeReply::json(200, ok({{"message", "Pengaturan notifikasi tersimpan."}}));
                   }});

    // Promotions.
    routes.append({"GET", "/promotions/context", true, [](Impl &s, const Ctx &c) {
                       // Without a year the filter is off and all classes are listed.
                       auto ofYear = [&s](const QString &year) {
                           QJsonArray out;
                           for (const QJsonValue &v : s.col("classes"))
                               if (year.isEmpty() || idOf(v.toObject().value("academic_year_id")) == year.toLongLong())
                                   out.append(v);
                           return out;
                       };
                       return FakeReply::json(200, ok({{"source_classes", ofYear(c.req.query.value("source_year_id"))},
                                                       {"target_classes", ofYear(c.req.query.value("target_year_id"))}}));
                   }});
    routes.append({"POST", "/promotions/execute", true, [](Impl &s, const Ctx &c) {
                       int changed = 0;
                       for (const QJsonValue &v : c.body().value("promotions").toArray()) {
                           const QJsonObject p = v.toObject();
                           const int i = s.indexOf("students", idOf(p.value("student_id")));
                           // A student that is not found is passed over and not counted, so the
                           // number in the message can be lower than the number sent.
                           if (i < 0)
                               continue;
                           QJsonObject st = s.col("students")[i].toObject();
                           const QString action = p.value("action").toString();
                           // Graduating only sets the two flags; the student keeps the class of
                           // the last year. For another action with a null target the class stays
                           // too, yet the record gets a new updated_at and counts as processed.
                           if (action == "graduate") {
                               st.insert("is_alumni", true);
                               st.insert("is_active", false);
                           } else if (!p.value("target_class_id").isNull()) {
                               st.insert("class_id", p.value("target_class_id"));
                               // Student records carry the class name beside the id, so both are
                               // changed together; the name is copied when the class is known.
                               const int ci = s.indexOf("classes", idOf(p.value("target_class_id")));
                               if (ci >= 0)
                                   st.insert("class_name", s.col("classes")[ci].toObject().value("class_name"));
                           }
                           st.insert("updated_at", nowIso());
                           s.col("students")[i] = st;
                           ++changed;
                       }
                       return FakeReply::json(200, ok({{"message", QStringLiteral("%1 siswa diproses.").arg(changed)}}));
                   }});
}

void FakeSchoolServer::Impl::addAcademicRoutes()
{
    crud("/classes", "classes", false, "Kelas");
    // Replaces the plain list that crud() registered just above, as both are literal paths and the
    // later one wins. This one adds the data that belongs to the class list in the same answer.
    routes.append({"GET", "/classes", true, [](Impl &s, const Ctx &) {
                       // Stays an empty object when no year is marked as current; if several are,
                       // the last one is used.
                       QJsonObject active;
                       for (const QJsonValue &y : s.col("academic_years"))
                           if (y.toObject().value("is_current").toBool())
                               active = y.toObject();
                       return FakeReply::json(200, ok({{"data", s.col("classes")},
                                                       {"grade_levels", s.col("grade_levels")},
                                                       {"active_academic_year", active},
                                                       {"teachers", s.col("employees")}}));
                   }});
    routes.append({"GET", "/classes/{id}/members", true, [](Impl &s, const Ctx &c) {
                       if (s.indexOf("classes", c.id()) < 0)
                           return FakeReply::error(404, "Kelas tidak ditemukan.");
                       // Membership is not stored with the class but read from the students'
                       // class_id, so a promotion shows up here at once.
                       QJsonArray members;
                       for (const QJsonValue &v : s.col("students"))
                           if (idOf(v.toObject().value("class_id")) == c.id())
                               members.append(v);
                       return FakeReply::json(200, ok({{"members", members}}));
                   }});

    crud("/academic-years", "academic_years", false, "Tahun ajaran");
    routes.append({"POST", "/academic-years/{id}/activate", true, [](Impl &s, const Ctx &c) {
                       if (s.indexOf("academic_years", c.id()) < 0)
                           return FakeReply::error(404, "Tahun ajaran tidak ditemukan.");
                       QJsonArray &years = s.col("academic_years");
                       // Sets both flags on each year, not only on the chosen one, so exactly the
                       // years with this id are active afterwards.
                       for (int i = 0; i < years.size(); ++i) {
                           QJsonObject y = years[i].toObject();
                           const bool on = idOf(y.value("id")) == c.id();
                           y.insert("is_current", on);
                           y.insert("is_active", on);
                           years[i] = y;
                       }
                       return FakeReply::json(200, ok({{"message", "Tahun ajaran diaktifkan."}}));
                   }});
    // Shared frame for the period routes: it finds the year, gives fn a copy of its periods to
    // edit, and writes the list back into the year and the year into the collection. Without both
    // steps the edits would be lost with the copies. An unknown year answers 404 before fn is
    // called.
    auto withYear = [](Impl &s, const Ctx &c, const std::function<FakeReply(QJsonArray &)> &fn) {
        const int i = s.indexOf("academic_years", c.id());
        if (i < 0)
            return FakeReply::error(404, "Tahun ajaran tidak ditemukan.");
        QJsonObject year = s.col("academic_years")[i].toObject();
        QJsonArray periods = year.value("periods").toArray();
        FakeReply reply = fn(periods);
        year.insert("periods", periods);
        s.col("academic_years")[i] = year;
        return reply;
    };
    // withYear is captured by value, since the local variable is gone by the time a request
    // arrives.
    routes.append({"POST", "/academic-years/{id}/periods", true, [withYear](Impl &s, const Ctx &c) {
                       return withYear(s, c, [&](QJsonArray &periods) {
                           QJsonObject p = c.body();
                           // Overwrites any id the client sent, with one that is free across all
                           // years.
                           p.insert("id", s.nextPeriodId());
                           p.insert("academic_year_id", c.id());
                           periods.append(p);
                           return FakeReply::json(201, ok({{"data", p}}));
                       });
                   }});
    routes.append({"PUT", "/academic-years/{id}/periods/{periodId}", true, [withYear](Impl &s, const Ctx &c) {
                       return withYear(s, c, [&](QJsonArray &periods) {
                           for (int i = 0; i < periods.size(); ++i) {
                               QJsonObject p = periods[i].toObject();
                               // id() alone would be the year's id here; the period has its own
                               // placeholder in the pattern.
                               if (idOf(p.value("id")) != c.id("periodId"))
                                   continue;
                               // Merges like the update in crud(): fields not sent stay, and the
                               // period keeps its id.
                               const QJsonObject b = c.body();
                               for (auto it = b.begin(); it != b.end(); ++it)
                                   if (it.key() != "id")
                                       p.insert(it.key(), it.value());
                               periods[i] = p;
                               return FakeReply::json(200, ok({{"data", p}}));
                           }
                           return FakeReply::error(404, "Semester tidak ditemukan.");
                       });
                   }});
    routes.append({"PATCH", "/academic-years/{id}/periods/{periodId}/toggle-status", true, [withYear](Impl &s, const Ctx &c) {
                       return withYear(s, c, [&](QJsonArray &periods) {
                           bool found = false;
                           for (int i = 0; i < periods.size(); ++i) {
                               QJsonObject p = periods[i].toObject();
                               // Switches the named period on and its siblings in the year off. It
                               // does not flip the state: a second call for the same period leaves
                               // it on.
                               const bool on = idOf(p.value("id")) == c.id("periodId");
                               found = found || on;
                               p.insert("is_active", on);
                               periods[i] = p;
                           }
                           return found ? FakeReply::json(200, ok()) : FakeReply::error(404, "Semester tidak ditemukan.");
                       });
                   }});

    crud("/subjects", "subjects", false, "Mata pelajaran");
    routes.append({"GET", "/subjects/master", true, [](Impl &s, const Ctx &) {
                       // Each category is listed once, in the order in which it first appears;
                       // subjects without one add nothing.
                       QStringList categories;
                       for (const QJsonValue &v : s.col("master_subjects")) {
                           const QString cat = v.toObject().value("category").toString();
                           if (!cat.isEmpty() && !categories.contains(cat))
                               categories.append(cat);
                       }
                       return FakeReply::json(200, ok({{"data", s.col("master_subjects")},
                                                       {"categories", QJsonArray::fromStringList(categories)}}));
                   }});
    routes.append({"POST", "/subjects", true, [](Impl &s, const Ctx &c) {
                       const QJsonObject b = c.body();
                       // Accepts a list, a single id or both together. With any id the request
                       // adopts master subjects; without one it creates a subject from the body.
                       QJsonArray ids = b.value("subject_ids").toArray();
                       if (b.contains("subject_id"))
                           ids.append(b.value("subject_id"));
                       if (ids.isEmpty()) {
                           QJsonObject item = b;
                           item.remove("id");
                           return FakeReply::json(201, ok({{"message", "Mata pelajaran berhasil ditambahkan."},
                                                           {"data", s.add("subjects", item)}}));
                       }
                       QJsonArray added;
                       // An id with no master subject is passed over without an error, so the
                       // count in the message tells how many were really added.
                       for (const QJsonValue &id : ids) {
                           for (const QJsonValue &m : s.col("master_subjects")) {
                               QJsonObject item = m.toObject();
                               if (idOf(item.value("id")) != idOf(id))
                                   continue;
                               // The copy must lose the master's id, or add() would keep it, and
                               // it could clash with a subject that already has that number.
                               item.remove("id");
                               added.append(s.add("subjects", item));
                           }
                       }
                       return FakeReply::json(200, ok({{"message", QStringLiteral("%1 mata pelajaran diadopsi.").arg(added.size())},
                                                       {"data", added}}));
                   }});

    // Like the school's server, the subject list names the teachers assigned to each subject.
    routes.append({"GET", "/subjects", true, [](Impl &s, const Ctx &) {
                       QJsonArray out;
                       for (const QJsonValue &v : s.col("subjects")) {
                           // Works on a copy, so the teacher names go into the answer and not into
                           // the stored subject; a later assignment changes the next answer.
                           QJsonObject subject = v.toObject();
                           // A subject seeded with its teachers keeps them as given.
                           if (!subject.value("teachers").toArray().isEmpty()) {
                               out.append(subject);
                               continue;
                           }
                           QJsonArray names;
                           for (const QJsonValue &a : s.col("subject_teachers")) {
                               const QJsonObject assignment = a.toObject();
                               if (idOf(assignment.value("subject_id")) != idOf(subject.value("id")))
                                   continue;
                               const QJsonObject teacher = assignment.value("teacher").toObject();
                               // Uses full_name and falls back to name when full_name is not text.
                               // Assignments carry a copy of the teacher, so no employee has to be
                               // looked up.
                               const QString name = teacher.value("full_name").toString(teacher.value("name").toString());
                               if (!name.isEmpty() && !names.contains(name))
                                   names.append(name);
                           }
                           if (!names.isEmpty())
                               subject.insert("teachers", names);
                           out.append(subject);
                       }
                       return FakeReply::json(200, ok({{"data", out}}));
                   }});
    crud("/subject-teachers", "subject_teachers", false, "Guru mapel");
    // Takes over the list route from crud(): with subject_id only that subject's assignments are
    // returned, without it all of them.
    routes.append({"GET", "/subject-teachers", true, [](Impl &s, const Ctx &c) {
                       QJsonArray out;
                       for (const QJsonValue &v : s.col("subject_teachers"))
                           if (!c.req.query.contains("subject_id")
                               || idOf(v.toObject().value("subject_id")) == c.req.query.value("subject_id").toLongLong())
                               out.append(v);
                       return FakeReply::json(200, ok({{"data", out}}));
                   }});
    routes.append({"POST", "/subject-teachers", true, [](Impl &s, const Ctx &c) {
                       QJsonObject item = c.body();
                       item.remove("id");
                       // The assignment stores the employee as it is now. Later changes to the
                       // employee do not reach it, and for an unknown teacher the assignment is
                       // stored as it was sent.
                       const int t = s.indexOf("employees", idOf(item.value("teacher_id")));
                       if (t >= 0) {
                           QJsonObject teacher = s.col("employees")[t].toObject();
                           // Readers of an assignment look for full_name first, so an employee
                           // that has only a name gets it under both keys.
                           if (!teacher.contains("full_name"))
                               teacher.insert("full_name", teacher.value("name"));
                           item.insert("teacher", teacher);
                       }
                       return FakeReply::json(201, ok({{"data", s.add("subject_teachers", item)}}));
                   }});

    crud("/schedule-categories", "schedule_categories", false, "Kategori jadwal");
    routes.append({"PATCH", "/schedule-categories/{id}/toggle-status", true, [](Impl &s, const Ctx &c) {
                       const int i = s.indexOf("schedule_categories", c.id());
                       if (i < 0)
                           return FakeReply::error(404, "Kategori tidak ditemukan.");
                       QJsonObject item = s.col("schedule_categories")[i].toObject();
                       const QJsonValue a = item.value("is_active");
                       // Both true and 1 count as on, because seeded records may use either form;
                       // what is written back is a boolean. So 1 becomes false, and a missing
                       // value becomes true.
                       item.insert("is_active", !(a.toBool() || a.toInt() == 1));
                       s.col("schedule_categories")[i] = item;
                       return FakeReply::json(200, ok({{"data", item}}));
                   }});
    crud("/schedule-periods", "schedule_periods", false, "Jam pelajaran");
    crud("/schedules", "schedules", false, "Jadwal");
    // Like the school's server, a lesson is served with its subject, teacher and class names.
    auto withNames = [](Impl &s, QJsonObject lesson) {
        const int a = s.indexOf("subject_teachers", idOf(lesson.value("subject_teacher_id")));
        if (a >= 0) {
            const QJsonObject assignment = s.col("subject_teachers")[a].toObject();
            const int subject = s.indexOf("subjects", idOf(assignment.value("subject_id")));
            if (subject >= 0 && !lesson.contains("subject_name"))
                lesson.insert("subject_name", s.col("subjects")[subject].toObject().value("name"));
            const QJsonObject teacher = assignment.value("teacher").toObject();
            if (!lesson.contains("teacher_name") && !teacher.isEmpty())
                lesson.insert("teacher_name", teacher.value("full_name").toString(teacher.value("name").toString()));
        }
        const int c = s.indexOf("classes", idOf(lesson.value("class_id")));
        if (c >= 0 && !lesson.contains("class_name"))
            lesson.insert("class_name", s.col("classes")[c].toObject().value("class_name"));
        return lesson;
    };
    // The names are looked up once, on creation, and stored with the lesson. Renaming a subject or
    // class later does not change lessons already stored.
    routes.append({"POST", "/schedules", true, [withNames](Impl &s, const Ctx &c) {
                       QJsonObject item = c.body();
                       item.remove("id");
                       item = s.add("schedules", withNames(s, item));
                       return FakeReply::json(201, ok({{"message", "Jadwal berhasil ditambahkan."}, {"data", item}}));
                   }});
    routes.append({"GET", "/schedules", true, [](Impl &s, const Ctx &) {
                       return FakeReply::json(200, ok({{"data", s.col("schedules")},
                                                       {"categories", s.col("schedule_categories")},
                                                       {"subject_teachers", s.col("subject_teachers")}}));
                   }});
}

void FakeSchoolServer::Impl::addCorrespondenceRoutes()
{
    routes.append({"GET", "/correspondence/sync-pull", true, [](Impl &s, const Ctx &c) {
                       // The first pull sends no time and gets all letters. Later ones get the
                       // letters stamped strictly after the given time; the comparison is on text,
                       // so the client has to send a time in the form nowIso() writes, such as the
                       // synced_at of its last answer.
                       const QString since = c.req.query.value("last_synced_at");
                       QJsonArray letters;
                       for (const QJsonValue &v : s.col("letters"))
                           if (since.isEmpty() || v.toObject().value("updated_at").toString() > since)
                               letters.append(v);
                       return FakeReply::json(200, ok({{"school", s.school},
                                                       {"numbering", s.numbering},
                                                       {"letters", letters},
                                                       {"synced_at", nowIso()}}));
                   }});
    routes.append({"POST", "/correspondence/sync-push", true, [](Impl &s, const Ctx &c) {
                       QJsonArray results;
                       for (const QJsonValue &v : c.body().value("letters").toArray()) {
                           QJsonObject letter = v.toObject();
                           // Prefers uuid and uses local_uuid when uuid is not text. This value
                           // decides whether the letter is new, so pushing the same one twice
                           // updates it and does not add a second.
                           const QString uuid = letter.value("uuid").toString(letter.value("local_uuid").toString());
                           letter.remove("local_uuid");
                           int found = -1;
                           QJsonArray &all = s.col("letters");
                           for (int i = 0; i < all.size(); ++i)
                               if (all[i].toObject().value("uuid").toString() == uuid)
                                   found = i;
                           QJsonObject stored;
                           if (found >= 0) {
                               // Merges the sent fields into the stored letter but keeps the
                               // server's id, which the client may already have noted from an
                               // earlier push.
                               stored = all[found].toObject();
                               for (auto it = letter.begin(); it != letter.end(); ++it)
                                   if (it.key() != "id")
                                       stored.insert(it.key(), it.value());
                               stored.insert("updated_at", nowIso());
                               all[found] = stored;
                           } else {
                               letter.remove("id");
                               // The identifier may have come only as local_uuid, which was
                               // removed above; without this the next push would not find the
                               // letter.
                               letter.insert("uuid", uuid);
                               stored = s.add("letters", letter);
                               // The code is built from the id, which exists only after add(): id
                               // 12 gives "VRF-12". What add() returned is a copy, so it is
                               // written back over the last element, the one just appended.
                               stored.insert("qr_code", "VRF-" + QString::number(idOf(stored.value("id"))));
                               all[all.size() - 1] = stored;
                           }
                           // One result per letter, in the order they were sent. The uuid is given
                           // back so that the client can match the server's id to its own letter.
                           results.append(QJsonObject{{"local_uuid", uuid},
                                                      {"server_id", stored.value("id")},
                                                      {"qr_code", stored.value("qr_code")}});
                       }
                       return FakeReply::json(200, ok({{"message", "Sinkronisasi surat berhasil."}, {"results", results}}));
                   }});
    routes.append({"POST", "/correspondence/lease-numbers", true, [](Impl &s, const Ctx &c) {
                       // A missing count, or one that is not a number, leases one number, and zero
                       // or less is raised to one.
                       const int count = std::max(1, c.body().value("count").toInt(1));
                       const int start = s.numbering.value("last_number").toInt() + 1;
                       // With last_number 7 and a count of 5 the lease is 8 to 12, and 12 is
                       // stored. As this runs under the lock, two clients asking at the same time
                       // get ranges that do not overlap.
                       const int end = start + count - 1;
                       s.numbering.insert("last_number", end);
                       return FakeReply::json(200, ok({{"start_number", start},
                                                       {"end_number", end},
                                                       {"format", s.numbering.value("format")},
                                                       {"unit_code", s.numbering.value("unit_code")}}));
                   }});
    routes.append({"GET", "/correspondence/templates", true, [](Impl &s, const Ctx &c) {
                       QJsonArray out;
                       const QString format = c.req.query.value("format");
                       for (const QJsonValue &v : s.col("templates")) {
                           QJsonObject t = v.toObject();
                           // A template without a format counts as "html", so it is found by
                           // format=html and left out for others.
                           if (!format.isEmpty() && t.value("format").toString("html") != format)
                               continue;
                           // The content is left out unless asked for with "true" or "1". It is
                           // removed from the copy, so the stored template keeps it.
                           if (c.req.query.value("include_content") != "true" && c.req.query.value("include_content") != "1")
                               t.remove("content");
                           out.append(t);
                       }
                       return FakeReply::json(200, ok({{"data", out}}));
                   }});
}

// Runs on the library's worker threads, several at a time. The request is first turned into local
// data without the lock; the choice of the answer and the change to the records happen under it,
// and sending comes after it is released.
void FakeSchoolServer::Impl::dispatch(const httplib::Request &hreq, httplib::Response &res)
{
    RecordedRequest req;
    req.method = QString::fromStdString(hreq.method);
    req.fullPath = QString::fromStdString(hreq.path);
    for (const auto &[k, v] : hreq.params)
        req.query.insert(QString::fromStdString(k), QString::fromStdString(v));
    // Header names do not depend on case in HTTP, so they are stored in lower case to be found
    // however the client wrote them.
    for (const auto &[k, v] : hreq.headers)
        req.headers.insert(QString::fromStdString(k).toLower(), QString::fromStdString(v));
    req.rawBody = QByteArray::fromStdString(hreq.body);
    if (!req.rawBody.isEmpty()) {
        QJsonParseError err{};
        // The brackets let a bare value such as 5 or "text" be parsed too, since the parser
        // expects an object or array at the top. A body like "1,2" would then pass as a list of
        // two, which the size check refuses. If parsing fails, rawBody still holds what was sent.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + req.rawBody + "]", &err);
        if (err.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1)
            req.body = doc.array().at(0);
    }
    // The same rule as in relativePath(). A request outside the prefix is still recorded, under
    // "/", but finds no route and normally ends in a 404.
    const bool inPrefix = prefix.isEmpty() || req.fullPath == prefix || req.fullPath.startsWith(prefix + '/');
    req.path = inPrefix ? req.fullPath.mid(prefix.size()) : QString();
    if (req.path.isEmpty())
        req.path = QStringLiteral("/");

    FakeReply reply;
    bool answered = false;
    {
        // A unique_lock and not a lock_guard, because the waits below and the call of a test's
        // handler have to release it for a time.
        std::unique_lock lock(mutex);
        // Recorded before any delay, so a test can see a request that is still waiting for its
        // answer or will never get one.
        log.append(req);

        const Route *route = nullptr;
        QMap<QString, QString> params;
        bool otherMethod = false;
        if (inPrefix) {
            // Goes through the whole table without stopping at the first match, since a later
            // entry may replace it. A path that fits under another method is remembered, to answer
            // 405 and not 404.
            for (const Route &r : routes) {
                QMap<QString, QString> p;
                if (!matchPattern(r.pattern, req.path, &p))
                    continue;
                if (r.method != req.method) {
                    otherMethod = true;
                    continue;
                }
                // Literal routes win over patterns ("/subjects/master" before
                // "/subjects/{id}"); otherwise the later registration wins.
                const bool literal = !r.pattern.contains('{');
                const bool currentLiteral = route && !route->pattern.contains('{');
                // A literal match takes over from whatever was found, a pattern only from another
                // pattern. For "/subjects/master" the pattern "/subjects/{id}" fits as well but
                // cannot push out the literal route, in whichever order they were registered.
                if (!route || literal || !currentLiteral) {
                    route = &r;
                    params = p;
                }
            }
        }

        // Scripts and handlers can name the path as sent, "/students/7", or the pattern of the
        // route found, "/students/{id}". The pattern has to be written just as registered, since
        // the text is compared as a whole.
        auto matches = [&](const QString &method, const QString &path) {
            return (method == "*" || method == req.method) && (path == "*" || path == req.path || (route && path == route->pattern));
        };
        // A copy, as the waits below release the lock and the test may clear the scripts in that
        // time.
        std::optional<FakeReply> scripted;
        // Replies with a count are looked at before the standing ones, so scriptNext() can make an
        // exception to a rule set with script(). One request uses up one turn of one script, and
        // the loop ends right after the removal, so the index is not used again.
        for (int i = 0; i < scripts.size(); ++i) {
            if (scripts[i].remaining > 0 && matches(scripts[i].method, scripts[i].path)) {
                scripted = scripts[i].reply;
                if (--scripts[i].remaining == 0)
                    scripts.removeAt(i);
                break;
            }
        }
        if (!scripted)
            for (const Script &s : scripts)
                if (s.remaining < 0 && matches(s.method, s.path)) {
                    scripted = s.reply;
                    break;
                }

        if (scripted && scripted->delayMs > 0) {
            // Waiting releases the mutex, so other requests are answered in the meantime. If the
            // server is stopped during the delay, the request ends with 503 and the records are
            // not touched.
            stopCv.wait_for(lock, std::chrono::milliseconds(scripted->delayMs), [this] { return stopping; });
            if (stopping) {
                res.status = 503;
                return;
            }
        }
        if (scripted && !scripted->passThrough) {
            reply = *scripted;
            // A script that gives only a status gets the standard error body. This replaces the
            // whole reply, but the flags for holding, dropping, dripping and cutting are set again
            // below from the script.
            if (reply.body.isUndefined() && !reply.raw)
                reply = FakeReply::error(reply.status);
            answered = true;
        }

        if (!answered) {
            // Called unlocked (it may read the server), so take a copy: the
            // list may change while it runs.
            Handler handler;
            // The first match answers, before any check of the token: a handler also gets requests
            // without a valid login and can look at the headers itself.
            for (const auto &[m, p, h] : handlers)
                if (matches(m, p)) {
                    handler = h;
                    break;
                }
            if (handler) {
                lock.unlock();
                reply = handler(req);
                lock.lock();
                answered = true;
            }
        }
        if (!answered) {
            if (!route) {
                // These answers also pass through the scripted changes below, so a script can slow
                // down or cut short an error as well.
                reply = otherMethod ? FakeReply::error(405, "Method Not Allowed.") : FakeReply::error(404, "Not Found.");
            } else if (route->needsAuth && requireAuth) {
                QString auth = req.header("Authorization");
                // The scheme must be written "Bearer " with its space, seven characters in all.
                // Any other header leaves the token empty, which matches no account.
                const QString token = auth.startsWith("Bearer ") ? auth.mid(7) : QString();
                if (!accountForToken(token))
                    reply = FakeReply::error(401, "Unauthenticated.");
                else
                    reply = route->fn(*this, Ctx{req, params});
            } else {
                reply = route->fn(*this, Ctx{req, params});
            }
            // The route has already run, so its change stays while the client is told otherwise:
            // with a scripted status of 500 the record is stored but the client sees an error.
            // Answers from a handler keep their own status.
            if (scripted && scripted->passThrough && scripted->status != 200)
                reply.status = scripted->status;
        }
        if (scripted && scripted->holdAnswerMs > 0) {
            // Stored, but the answer comes too late for the client.
            stopCv.wait_for(lock, std::chrono::milliseconds(scripted->holdAnswerMs), [this] { return stopping; });
        }
        // The script goes out of scope with this block, so what it says about the way of sending
        // is carried over into the reply.
        if (scripted && scripted->dropAfterStore)
            reply.dropAfterStore = true;
        if (scripted && scripted->dripEveryMs > 0)
            reply.dripEveryMs = scripted->dripEveryMs;
        // Zero counts as a cut before the first byte, so only a negative value means that there is
        // none.
        if (scripted && scripted->cutAfterBytes >= 0)
            reply.cutAfterBytes = scripted->cutAfterBytes;
    }

    if (reply.dropAfterStore) {
        // The socket is shut down before the library writes, so the answer prepared below does not
        // reach the client. If the connection was not found, the client gets the 500 and the
        // warning explains why.
        if (!dropConnection(hreq.local_port, hreq.remote_port))
            qWarning("[FakeSchoolServer] could not drop the connection of %s %s", hreq.method.c_str(), hreq.path.c_str());
        res.status = 500;
        res.set_header(kDroppedMark, "1");
        // The marked header makes the logger skip this answer, so it is counted here, and
        // waitAnswered() also works for dropped requests. The lock is already released, as
        // noteAnswered() needs it.
        noteAnswered(req.method, req.path);
        return;
    }

    res.status = reply.status;
    if (reply.cutAfterBytes >= 0) {
        // Shared ownership keeps the text alive: the library calls the provider after dispatch has
        // returned and its local variables are gone.
        auto text = std::make_shared<std::string>(reply.raw ? reply.raw->toStdString() : jsonText(reply.body).toStdString());
        // A cut beyond the end is lowered to the size of the text, and then the whole answer goes
        // out.
        const size_t cut = std::min(text->size(), size_t(reply.cutAfterBytes));
        const std::string type = reply.raw ? reply.contentType.toStdString() : "application/json; charset=utf-8";
        res.set_content_provider(text->size(), type, [text, cut](size_t offset, size_t length, httplib::DataSink &sink) {
            // With 100 bytes announced and a cut at 40, the calls write up to 40 bytes in total;
            // the next one comes with offset 40 and gives up, which makes the library close the
            // connection.
            if (offset >= cut)
                return false; // the connection closes short of the announced length
            return sink.write(text->data() + offset, std::min(length, cut - offset));
        });
        // Counted now: the logger may never see an answer that breaks off.
        res.set_header(kDroppedMark, "1");
        noteAnswered(req.method, req.path);
        return;
    }
    if (reply.dripEveryMs > 0) {
        auto text = std::make_shared<std::string>(reply.raw ? reply.raw->toStdString() : jsonText(reply.body).toStdString());
        // Copied, because reply is gone when the provider runs.
        const int every = reply.dripEveryMs;
        const std::string type = reply.raw ? reply.contentType.toStdString() : "application/json; charset=utf-8";
        res.set_content_provider(text->size(), type, [this, text, every](size_t offset, size_t, httplib::DataSink &sink) {
            {
                std::unique_lock lock(mutex);
                // Waits before each byte, so 200 bytes at 5 ms take about a second. The mutex is
                // free during the wait, and stopping the server breaks the answer off.
                if (stopCv.wait_for(lock, std::chrono::milliseconds(every), [this] { return stopping; }))
                    return false;
            }
            // Writes a single byte whatever length is asked for; the library calls again with the
            // next offset until the announced size is reached. This answer has no mark, so the
            // logger counts it once it has been sent.
            return sink.write(text->data() + offset, 1);
        });
        return;
    }
    // Raw bytes come before the JSON body. With neither, only the status and headers are sent.
    if (reply.raw)
        res.set_content(reply.raw->toStdString(), reply.contentType.toStdString());
    else if (!reply.body.isUndefined())
        // With a charset the library leaves the body uncompressed: gzip made
        // large pulls take seconds, which no test wants to measure.
        res.set_content(jsonText(reply.body).toStdString(), "application/json; charset=utf-8");
}

// --- public API --------------------------------------------------------

FakeSchoolServer::FakeSchoolServer(QString prefix)
    : d(std::make_unique<Impl>())
{
    // Brings the prefix into the form the checks expect: "api/" becomes "/api", and "/" becomes
    // empty, which means no prefix.
    while (prefix.endsWith('/'))
        prefix.chop(1);
    if (!prefix.isEmpty() && !prefix.startsWith('/'))
        prefix.prepend('/');
    d->prefix = prefix;
    // One function serves all five methods for any path, so unknown paths are recorded and
    // answered by dispatch and not by the library.
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { d->dispatch(req, res); };
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Patch(".*", handler);
    d->server.Delete(".*", handler);
    // A delayed, held or dripped answer keeps its thread busy for the whole wait, so there must be
    // enough threads for other requests to get through. The library takes ownership of the pool.
    d->server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // Called once the answer is written.
    d->server.set_logger([this](const httplib::Request &req, const httplib::Response &res) {
        if (!res.has_header(kDroppedMark))
            d->noteAnswered(QString::fromStdString(req.method), d->relativePath(req.path));
    });
    // One request per connection: stop() never waits for idle keep-alive sockets.
    d->server.set_keep_alive_max_count(1);
}

// The thread and the callbacks use this object, so they must have ended before it goes. Destroying
// a std::thread that was not joined would also end the program.
FakeSchoolServer::~FakeSchoolServer()
{
    stop();
}

// Binds in the caller's thread, so a port that cannot be had is reported by the return value and
// port() is right as soon as this returns. On a server that is already running it does nothing and
// returns true, whatever port is asked for.
bool FakeSchoolServer::start(int port, const QString &host)
{
    if (d->running)
        return true;
    {
        std::lock_guard lock(d->mutex);
        // Left over from an earlier stop(); if it stayed set, the scripted waits after a restart
        // would end at once.
        d->stopping = false;
    }
    // Address reuse lets a restarted server take its port at once; port reuse
    // would let a second server listen on a port already taken, so it stays off.
    d->server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&yes), sizeof(yes));
    });
    if (port == 0) {
        // Port 0 lets the system pick a free one, so tests running side by side do not get in each
        // other's way.
        d->port = d->server.bind_to_any_port(host.toStdString());
        if (d->port <= 0)
            return false;
    } else {
        if (!d->server.bind_to_port(host.toStdString(), port))
            return false;
        d->port = port;
    }
    d->running = true;
    // Set before the thread exists. If the thread set it, a stop() right after start() could still
    // read false, skip its wait and then hang in the join.
    d->listening = true;
    d->thread = std::thread([this] {
        d->server.listen_after_bind();
        // Also reached when the accept loop ends by itself, and it then releases the waiting loop
        // in stop().
        d->listening = false;
    });
    return true;
}

// Does nothing on a server that is not running, so it may be called twice, and the destructor
// relies on that. Afterwards start() can be called again; records, scripts and logs are kept.
void FakeSchoolServer::stop()
{
    if (!d->running)
        return;
    {
        std::lock_guard lock(d->mutex);
        // Set under the mutex so that a waiting request either sees it in its check or is already
        // asleep when the wake-up comes; otherwise it could miss the wake-up and wait its full
        // time.
        d->stopping = true;
    }
    d->stopCv.notify_all();
    // The library's stop() does nothing until the accept loop has begun, and
    // on a busy machine the thread may not have got there yet: without this
    // wait the join below would wait for ever.
    while (d->listening && !d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
    d->running = false;
}

// Blocks until the accept loop has ended but does not ask it to, so something else has to end it.
void FakeSchoolServer::waitUntilStopped()
{
    if (d->thread.joinable())
        d->thread.join();
    d->running = false;
}

// True from a successful start() until the thread has been joined; it does not ask whether the
// accept loop is still at work.
bool FakeSchoolServer::isRunning() const
{
    return d->running;
}

// Zero before the first start. The value stays after stop(), so a test can restart the server on
// the same port.
int FakeSchoolServer::port() const
{
    return d->port;
}

QString FakeSchoolServer::prefix() const
{
    return d->prefix;
}

// Names the loopback host whatever host was given to start(). Paths can be appended directly,
// since the prefix has no trailing slash.
QString FakeSchoolServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(d->prefix);
}

// Returns the token, so a test can send authorised requests without logging in first. An account
// that brings its own token or user object keeps them.
QString FakeSchoolServer::addAccount(FakeAccount account)
{
    std::lock_guard lock(d->mutex);
    if (account.token.isEmpty())
        account.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The id is the account's place in the list, so the first account gets 1. The name is the
    // username, or the email when there is none.
    if (account.user.isEmpty())
        account.user = QJsonObject{{"id", d->accounts.size() + 1},
                                   {"name", account.username.isEmpty() ? account.email : account.username},
                                   {"email", account.email},
                                   {"username", account.username},
                                   {"primary_role", "admin_sekolah"},
                                   {"roles", QJsonArray{"admin_sekolah"}}};
    d->accounts.append(account);
    return account.token;
}

void FakeSchoolServer::setRequireAuth(bool required)
{
    std::lock_guard lock(d->mutex);
    d->requireAuth = required;
}

// The old token stops working at once, so the client's next request gets a 401, as if its session
// had run out. An unknown identifier gives an empty string.
QString FakeSchoolServer::rotateToken(const QString &identifier)
{
    std::lock_guard lock(d->mutex);
    FakeAccount *a = d->accountFor(identifier);
    if (!a)
        return {};
    a->token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return a->token;
}

QString FakeSchoolServer::tokenOf(const QString &identifier) const
{
    std::lock_guard lock(d->mutex);
    FakeAccount *a = d->accountFor(identifier);
    return a ? a->token : QString();
}

// Returns a snapshot; later requests do not change it, and changing it does not affect the server.
QJsonArray FakeSchoolServer::records(const QString &collection) const
{
    std::lock_guard lock(d->mutex);
    return d->collections.value(collection);
}

// Replaces the collection with the items just as they are: no ids or time stamps are filled in.
// Use addRecord() where those are wanted.
void FakeSchoolServer::setRecords(const QString &collection, const QJsonArray &items)
{
    std::lock_guard lock(d->mutex);
    d->collections.insert(collection, items);
}

QJsonObject FakeSchoolServer::addRecord(const QString &collection, QJsonObject item)
{
    std::lock_guard lock(d->mutex);
    return d->add(collection, std::move(item));
}

std::optional<QJsonObject> FakeSchoolServer::record(const QString &collection, qint64 id) const
{
    std::lock_guard lock(d->mutex);
    const int i = d->indexOf(collection, id);
    if (i < 0)
        return std::nullopt;
    return d->collections.value(collection).at(i).toObject();
}

QJsonObject FakeSchoolServer::school() const
{
    std::lock_guard lock(d->mutex);
    return d->school;
}

void FakeSchoolServer::setSchool(const QJsonObject &school)
{
    std::lock_guard lock(d->mutex);
    d->school = school;
}

QJsonObject FakeSchoolServer::settings() const
{
    std::lock_guard lock(d->mutex);
    return d->settings;
}

// Replaces the settings as a whole and leaves the school record alone, unlike POST /settings,
// which merges and copies fields across.
void FakeSchoolServer::setSettings(const QJsonObject &settings)
{
    std::lock_guard lock(d->mutex);
    d->settings = settings;
}

QJsonObject FakeSchoolServer::numbering() const
{
    std::lock_guard lock(d->mutex);
    return d->numbering;
}

// Replaces the whole object. The next lease starts one above its last_number, or at 1 if that is
// missing.
void FakeSchoolServer::setNumbering(const QJsonObject &numbering)
{
    std::lock_guard lock(d->mutex);
    d->numbering = numbering;
}

QJsonObject FakeSchoolServer::billing() const
{
    std::lock_guard lock(d->mutex);
    return d->billing;
}

void FakeSchoolServer::setBilling(const QJsonObject &document)
{
    std::lock_guard lock(d->mutex);
    d->billing = document;
}

// Off by default, when the id of a deleted last record is given out again.
void FakeSchoolServer::setIdsNeverReused(bool never)
{
    std::lock_guard lock(d->mutex);
    d->idsNeverReused = never;
}

// Forgets the highest ids too, so numbering starts at 1 again even when ids are never reused.
// Accounts, the school, settings, scripts and logs stay.
void FakeSchoolServer::resetRecords()
{
    std::lock_guard lock(d->mutex);
    d->collections.clear();
    d->highestId.clear();
}

// Adds a rule; earlier ones stay and are checked first. The create and update routes made by
// crud() apply it, while addRecord() and routes that call add() directly do not, so a test can
// still seed a duplicate.
void FakeSchoolServer::setUniqueField(const QString &collection, const QString &field, const QString &message)
{
    std::lock_guard lock(d->mutex);
    d->uniqueFields.append({collection, field, message});
}

void FakeSchoolServer::setAttendanceReplacesDay(bool replaces)
{
    std::lock_guard lock(d->mutex);
    d->attendanceReplacesDay = replaces;
}

void FakeSchoolServer::setDefaultPageSize(int size)
{
    std::lock_guard lock(d->mutex);
    d->defaultPageSize = std::max(1, size);
}

// Stays in force until clearScripts(). Among standing scripts the first one added wins, so a
// second for the same method and path has no effect before that.
void FakeSchoolServer::script(const QString &method, const QString &path, FakeReply reply)
{
    std::lock_guard lock(d->mutex);
    d->scripts.append({method, path, std::move(reply), -1});
}

void FakeSchoolServer::scriptNext(const QString &method, const QString &path, FakeReply reply, int times)
{
    // A count below zero would read as a standing script, so it is refused here together with
    // zero.
    if (times <= 0)
        return;
    std::lock_guard lock(d->mutex);
    d->scripts.append({method, path, std::move(reply), times});
}

// Scripts a whole answer with the standard text for the status. For a failure that comes after the
// change was stored, use one of the storedThen replies.
void FakeSchoolServer::failNext(const QString &method, const QString &path, int times, int status)
{
    scriptNext(method, path, FakeReply::error(status), times);
}

// Removes the handlers as well. A request that is already being delayed or held goes on with its
// own copy of the script.
void FakeSchoolServer::clearScripts()
{
    std::lock_guard lock(d->mutex);
    d->scripts.clear();
    d->handlers.clear();
}

// The handler runs on a server thread without the lock. It may call the server's methods, but data
// it shares with the test needs a guard of its own.
void FakeSchoolServer::setHandler(const QString &method, const QString &path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->handlers.append({method, path, std::move(handler)});
}

QList<RecordedRequest> FakeSchoolServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->log;
}

QList<RecordedRequest> FakeSchoolServer::requests(const QString &method, const QString &path) const
{
    std::lock_guard lock(d->mutex);
    QList<RecordedRequest> out;
    // A path can be a pattern here, and unlike in scripts the name in the braces does not matter:
    // "/students/{x}" finds "/students/7". "*" works for the method only.
    for (const RecordedRequest &r : d->log)
        if ((method == "*" || r.method == method) && (r.path == path || matchPattern(path, r.path, nullptr)))
            out.append(r);
    return out;
}

// Counts requests that have arrived, answered or not; answeredCount() counts the finished ones.
int FakeSchoolServer::count(const QString &method, const QString &path) const
{
    return static_cast<int>(requests(method, path).size());
}

std::optional<RecordedRequest> FakeSchoolServer::lastRequest() const
{
    std::lock_guard lock(d->mutex);
    if (d->log.isEmpty())
        return std::nullopt;
    return d->log.last();
}

void FakeSchoolServer::clearLog()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
    // Cleared together with the log, so waitAnswered() counts from zero for the next step of a
    // test.
    d->answered.clear();
}

} // namespace velto::test

namespace velto::test {

// Takes the lock itself and matches like requests(), so a pattern counts the answers for all ids
// together.
int FakeSchoolServer::answeredCount(const QString &method, const QString &path) const
{
    std::lock_guard lock(d->mutex);
    int n = 0;
    for (const auto &[m, p] : d->answered)
        if ((method == "*" || m == method) && (p == path || matchPattern(path, p, nullptr)))
            ++n;
    return n;
}

// Waits until the number of finished answers since the last clearLog() reaches times, and returns
// false on a timeout. Answers given before the call count too, so a fast request is not missed.
bool FakeSchoolServer::waitAnswered(const QString &method, const QString &path, int times, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // On the thread of the event loop the client needs that loop to run.
    QCoreApplication *app = QCoreApplication::instance();
    const bool runLoop = app && QThread::currentThread() == app->thread();
    // Counted before the clock is read, so even a timeout of zero succeeds if the answers are
    // already there.
    while (answeredCount(method, path) < times) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (runLoop)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::unique_lock lock(d->mutex);
        // The count was made under an earlier lock, so an answer may slip in before this wait
        // begins, and its wake-up is then missed. The short limit makes the loop count again soon;
        // it is shorter still when the event loop has to be served.
        d->answeredCv.wait_for(lock, std::chrono::milliseconds(runLoop ? 2 : 10));
    }
    return true;
}

} // namespace velto::test
