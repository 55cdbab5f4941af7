/*
 * Pages and filters the rows of the correspondence table, gives letters their numbers, and turns
 * the draft into printed, saved or recorded letters. Filters and the page number are members that
 * a fetch copies before it waits, and a generation counter lets only the newest fetch write its
 * result back. A counted number is taken inside a database transaction from the one numbering row.
 * Draft outputs run in a fixed order: number first, then the document, then the register entry,
 * then a reload of the page. Members may be gone after a co_await, so the coroutines that use them
 * afterwards hold a QPointer and test it first.
 */
#include "providers/letter_provider.h"

#include "core/database/tables.h"

#include "core/support/clock.h"
#include "core/database/local_database.h"
#include "core/database/register_page.h"
#include "core/database/sql_like.h"
#include "core/support/async.h"
#include "core/support/dates.h"
#include "core/support/error_text.h"
#include "core/support/json_read.h"
#include "core/sync/sync_engine.h"
#include "services/direct_print_service.h"
#include "services/letter_kinds.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <functional>
#include <utility>

namespace velto {

namespace {

// Each clause is added together with its bound values, so the order of `args` follows the order of
// the question marks. Type "incoming" with no search gives "correspondence_type = ?" and one
// value; type "all" with no search gives an empty text, which selects the whole register.
QString whereFor(const QString &typeFilter, const QString &searchQuery, QVariantList &args)
{
    QStringList clauses;
    if (typeFilter != QLatin1String("all")) {
        clauses << QStringLiteral("correspondence_type = ?");
        args << typeFilter;
    }
    if (!searchQuery.isEmpty()) {
        const QStringList columns = {QStringLiteral("subject"), QStringLiteral("reference_number"),
                                     QStringLiteral("recipient"), QStringLiteral("sender")};
        // This comes after the type clause because its values must follow the type value in
        // `args`.
        clauses << sql_like::anyColumnContains(columns, searchQuery, args);
    }
    return clauses.join(QStringLiteral(" AND "));
}

// The numbering row to use, created with the table's defaults on first use.
Row numberingRow(Transaction &txn)
{
    // No order is asked for: the table is used as if it held a single row, and takeNumber writes
    // it back without a condition.
    QueryOptions first;
    first.limit = 1;
    Rows rows = txn.query(tables::numberings, first);
    if (rows.isEmpty()) {
        txn.insert(tables::numberings,
                   Row{{QStringLiteral("updated_at"), dates::changeStamp()}});
        // The insert names only updated_at, so the row is read again to see what the table filled
        // in for the other columns.
        rows = txn.query(tables::numberings, first);
    }
    // An empty row is still usable: takeNumber reads its missing values as the default format, the
    // default unit and a last number of 0.
    return rows.isEmpty() ? Row{} : rows.first();
}

// The sequence numbers the register already holds for `year` under `format`
// (and every number it holds word for word, for a format without "{NO}").
struct HeldNumbers
{
    // Filled only when the format has a "{NO}" tag, from the numbers that match the whole format.
    QSet<qint64> sequences;
    // Trimmed texts of every row the query returned, whether or not they match the format.
    QSet<QString> texts;
};

// Works in two steps: the SQL picks rows loosely by year, then an expression built from the format
// decides which of them carry a sequence number. It has to run in the transaction that takes the
// number, so that what it finds still holds when the counter moves.
HeldNumbers heldNumbers(Transaction &txn, const QString &format, int year)
{
    const QString yearText = QString::number(year);
    HeldNumbers held;
    // A row counts when either its date or its number names the year, so a letter dated in
    // December 2024 but numbered for 2025 is seen when numbering 2025.
    const Rows rows = txn.rawQuery(
        QStringLiteral("SELECT reference_number FROM correspondence WHERE reference_number IS NOT NULL "
                       "AND (date LIKE ? OR reference_number LIKE ?)"),
        {yearText + QStringLiteral("-%"), QStringLiteral("%") + yearText + QStringLiteral("%")});
    // The format read back: its tags become what they may hold.
    // Spaces around the separators do not make another number.
    auto literal = [](const QString &text) {
        // Each part between slashes is trimmed and escaped, so a dot in the format matches only a
        // dot. A lone "/" splits into two empty parts and becomes a slash with optional spaces on
        // both sides, which lets "421 / 007" read like "421/007".
        QStringList parts;
        for (const QString &part : text.split(QLatin1Char('/')))
            parts << QRegularExpression::escape(part.trimmed());
        return parts.join(QStringLiteral("\\s*/\\s*"));
    };
    QString pattern;
    bool hasSequence = false;
    // The same five tags are replaced in formatReferenceNumber. A tag added there must be added
    // here and given a branch below, or it would be matched as plain text and issued numbers would
    // no longer be recognised.
    static const QRegularExpression tag(QStringLiteral("\\{(KLASIFIKASI|NO|UNIT|BULAN_ROMAWI|TAHUN)\\}"));
    qsizetype at = 0;
    // Walks the format from tag to tag: the text before a tag is escaped, the tag becomes its own
    // pattern, and `at` moves past it. The text after the last tag is added once the loop ends.
    for (auto it = tag.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pattern += literal(format.mid(at, m.capturedStart() - at));
        const QString name = m.captured(1);
        if (name == QLatin1String("NO")) {
            // Only the first "{NO}" captures, so group 1 is the sequence even when the tag is
            // repeated.
            pattern += hasSequence ? QStringLiteral("\\d+") : QStringLiteral("(\\d+)");
            hasSequence = true;
        } else if (name == QLatin1String("TAHUN")) {
            // The year is fixed rather than left open, so under a format with "{TAHUN}" the
            // sequences of other years do not block this one.
            pattern += yearText;
        } else if (name == QLatin1String("BULAN_ROMAWI")) {
            // Any month matches, because the sequence is compared across the whole year: 007 used
            // in March is also taken in April.
            pattern += QStringLiteral("[IVXivx]+");
        } else {
            // Classification and unit may be any text, even none. A sequence used under one
            // classification is therefore held for all of them.
            pattern += QStringLiteral(".*?");
        }
        at = m.capturedEnd();
    }
    pattern += literal(format.mid(at));
    // Anchored at both ends, so a number with extra text around it does not match. With the
    // default format and the year 2025, "421.1/007/SMK/III/2025" matches and gives "007".
    const QRegularExpression rule(QStringLiteral("^\\s*") + pattern + QStringLiteral("\\s*$"),
                                  QRegularExpression::CaseInsensitiveOption);
    for (const Row &row : rows) {
        const QString number = row.value(QStringLiteral("reference_number")).toString();
        held.texts.insert(number.trimmed());
        if (!hasSequence)
            continue;
        const QRegularExpressionMatch m = rule.match(number);
        // Read as decimal, so the padding drops out: "007" is stored as 7 and compares with the
        // plain counter.
        if (m.hasMatch())
            held.sequences.insert(m.captured(1).toLongLong());
    }
    return held;
}

// The next number, formatted from the numbering row and counted. Never one
// the register already holds for the year, and never past the end of a
// leased block: a used-up block gives no number.
QString takeNumber(Transaction &txn, const QString &category, const QString &subject, const QDateTime &date)
{
    // Runs on the caller's transaction, so reading the counter, checking the register and moving
    // the counter belong together. Calling it in a transaction of its own and inserting the letter
    // later is also valid, as takeReferenceNumber does; the counter then already stands past that
    // number.
    const Row numbering = numberingRow(txn);
    const QString format = read::textOr(numbering.value(QStringLiteral("format")), LetterProvider::defaultFormat);
    const QString unit = read::textOr(numbering.value(QStringLiteral("unit_code")), LetterProvider::defaultUnit);
    // A missing or unreadable counter is read as 0, so the first number tried is 1.
    const qint64 last = read::lenientInt(numbering.value(QStringLiteral("last_number"))).value_or(0);
    // Zero or less means no leased block, and the sequence then has no upper end.
    const qint64 blockEnd = read::lenientInt(numbering.value(QStringLiteral("offline_max_number"))).value_or(0);
    const HeldNumbers held = heldNumbers(txn, format, date.date().year());
    qint64 sequence = last + 1;
    QString number;
    for (;; ++sequence) {
        // Tested before each candidate, also after skipping held ones. With a block ending at 50
        // and a counter at 49, 50 can be given; if 50 is already held, the next turn tries 51 and
        // throws. The throw comes before the update, so last_number is not moved.
        if (blockEnd > 0 && sequence > blockEnd)
            throw LetterProvider::NumberingError(
                QStringLiteral("blok nomor offline sudah habis (nomor terakhir %1). Sinkronkan atau ambil nomor "
                               "baru saat terhubung ke server.")
                    .arg(QString::number(blockEnd).rightJustified(3, QLatin1Char('0'))));
        // formatReferenceNumber expects the last number used and adds one itself, hence the minus
        // one.
        number = LetterProvider::formatReferenceNumber(format, sequence - 1, unit, category, subject, date);
        // Both sets are asked: the sequence catches the same number under another month or
        // classification, the text catches an exact match. With a last number of 7 while 8 and 9
        // are held, the loop ends at 10.
        if (!held.sequences.contains(sequence) && !held.texts.contains(number.trimmed()))
            break;
    }
    // Stores the sequence actually given, so the held numbers skipped on the way are not tried
    // again next time.
    txn.execute(QStringLiteral("UPDATE numberings SET last_number = ?"), {sequence});
    return number;
}

// A new outgoing letter of the register, pending, under a new identifier.
LetterModel outgoingLetter(const LetterRegisterEntry &input)
{
    LetterModel letter;
    letter.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Copied as given and possibly empty or an example; the callers replace it inside their
    // transaction when numberedHere says so.
    letter.referenceNumber = input.referenceNumber;
    letter.correspondenceType = QStringLiteral("outgoing");
    letter.category = input.category;
    letter.templateId = input.templateId;
    letter.templateFormat = QStringLiteral("html");
    letter.subject = input.subject;
    letter.date = input.date;
    letter.sender = input.sender;
    letter.recipient = input.recipient;
    letter.description = input.description;
    letter.isLocked = false;
    letter.syncStatus = QStringLiteral("pending");
    letter.createdAt = dates::changeStamp();
    letter.updatedAt = dates::changeStamp();
    return letter;
}

// An example number left in the field is no number: the letter gets its own.
bool numberedHere(const QString &number)
{
    return number.trimmed().isEmpty() || letter_kinds::isSampleNumber(number);
}

// What a later output of a letter changes in its row; it waits to be sent again.
Row laterOutput(const LetterModel &letter)
{
    // The identifier, the reference number and the creation time are left out on purpose of the
    // update: the row keeps its identity. An absent optional is written as null, so a recipient
    // removed from the draft is removed from the row too.
    return Row{{QStringLiteral("category"), letter.category ? QVariant(*letter.category) : QVariant()},
               {QStringLiteral("template_id"), letter.templateId ? QVariant(*letter.templateId) : QVariant()},
               {QStringLiteral("subject"), letter.subject},
               {QStringLiteral("date"), letter.date},
               {QStringLiteral("sender"), letter.sender ? QVariant(*letter.sender) : QVariant()},
               {QStringLiteral("recipient"), letter.recipient ? QVariant(*letter.recipient) : QVariant()},
               {QStringLiteral("description"), letter.description ? QVariant(*letter.description) : QVariant()},
               {QStringLiteral("sync_status"), QStringLiteral("pending")},
               {QStringLiteral("updated_at"), letter.updatedAt}};
}

} // namespace

LetterProvider::LetterProvider(QObject *parent) : QObject(parent) {}

int LetterProvider::totalPages() const
{
    return register_page::pageCount(m_totalLetters, pageSize);
}

QCoro::Task<> LetterProvider::loadLetters(int page)
{
    // The page must be set before the fetch starts, because fetchLetters takes it from the member
    // and not as an argument.
    m_currentPage = page;
    co_await fetchLetters();
}

QCoro::Task<> LetterProvider::fetchLetters()
{
    // Every start takes a new generation, which makes all earlier fetches still waiting out of
    // date.
    const quint64 generation = ++m_fetchGeneration;
    QPointer<LetterProvider> self(this);
    // Copied before the first wait, so the total and the rows answer the same filter even if a
    // setter changes the members meanwhile.
    const QString typeFilter = m_typeFilter;
    const QString searchQuery = m_searchQuery;
    const int page = m_currentPage;
    m_isLoading = true;
    Q_EMIT changed();

    // Results are gathered in locals and moved to the members in one go, so the view is not shown
    // half of a new answer.
    bool ok = true;
    int incoming = 0, outgoing = 0, total = 0;
    QList<LetterModel> page_letters;
    try {
        Database *db = co_await LocalDatabase::database();
        // The two type counts cover the whole register and ignore the filter and the search; only
        // the total below follows them.
        const std::optional<qint64> incomingRows = co_await db->firstIntValue(QStringLiteral(
            "SELECT COUNT(*) FROM correspondence WHERE correspondence_type = 'incoming'"));
        const std::optional<qint64> outgoingRows = co_await db->firstIntValue(QStringLiteral(
            "SELECT COUNT(*) FROM correspondence WHERE correspondence_type = 'outgoing'"));
        incoming = int(incomingRows.value_or(0));
        outgoing = int(outgoingRows.value_or(0));

        QVariantList args;
        const QString where = whereFor(typeFilter, searchQuery, args);
        total = co_await register_page::countMatching(db, tables::correspondence, where, args);
        // The id settles the order of letters with the same date. Without it their order could
        // differ between two page reads, and a letter could appear twice or be missed.
        const QString newestFirst = QStringLiteral("date DESC, id DESC");
        const Rows rows =
            co_await register_page::readPage(db, tables::correspondence, where, args, newestFirst, page, pageSize);
        page_letters = register_page::records<LetterModel>(rows, "[LetterProvider]");
    } catch (const std::exception &e) {
        ok = false;
        qWarning() << "[LetterProvider] Failed to load letters:" << e.what();
    }

    // A newer fetch owns the fields (and the loading flag) now.
    if (!self || generation != self->m_fetchGeneration)
        co_return;

    if (ok) {
        m_incomingCount = incoming;
        m_outgoingCount = outgoing;
        m_totalLetters = total;
        m_letters = std::move(page_letters);
        // The first letter is chosen only when nothing is selected. An existing selection is kept,
        // even if it is not on the page just loaded.
        if (!m_letters.isEmpty() && !m_selectedLetter)
            m_selectedLetter = m_letters.first();
    } else {
        // The incoming and outgoing counts and the selection keep their last values after a
        // failure.
        m_letters.clear();
        m_totalLetters = 0;
    }
    m_isLoading = false;
    Q_EMIT changed();
}

void LetterProvider::goToPage(int page)
{
    // The bounds come from the total of the last finished fetch, not from a new count.
    if (page < 1 || page > totalPages() || page == m_currentPage)
        return;
    m_currentPage = page;
    detach(fetchLetters(), "[LetterProvider] goToPage");
}

void LetterProvider::setTypeFilter(QString filter)
{
    m_typeFilter = std::move(filter);
    // Back to the first page, since the current one may lie past the end of the shorter result.
    // This has to precede the fetch, which copies the page at once.
    m_currentPage = 1;
    detach(fetchLetters(), "[LetterProvider] setTypeFilter");
}

void LetterProvider::setSearchQuery(QString query)
{
    m_searchQuery = std::move(query);
    m_currentPage = 1;
    detach(fetchLetters(), "[LetterProvider] setSearchQuery");
}

void LetterProvider::setSelectedLetter(std::optional<LetterModel> letter)
{
    m_selectedLetter = std::move(letter);
    Q_EMIT changed();
}

void LetterProvider::resetCurrentLetter()
{
    m_selectedLetter.reset();
    Q_EMIT changed();
}

QCoro::Task<bool> LetterProvider::deleteLetter(qint64 id)
{
    QPointer<LetterProvider> self(this);
    try {
        Database *db = co_await LocalDatabase::database();
        QVariantList args;
        args << id;
        co_await db->remove(tables::correspondence, QStringLiteral("id = ?"), args);
    } catch (const std::exception &e) {
        qWarning() << "[LetterProvider] Failed to delete letter:" << e.what();
        co_return false;
    }
    // The row is already deleted at this point, so the answer is true even when the provider no
    // longer exists to reload.
    if (!self)
        co_return true;
    // Cleared before the reload, which then selects the first letter of the refreshed page in its
    // place.
    if (m_selectedLetter && m_selectedLetter->id == id)
        m_selectedLetter.reset();
    co_await fetchLetters();
    co_return true;
}

QCoro::Task<> LetterProvider::fetchTemplates()
{
    const quint64 generation = ++m_templatesGeneration;
    QPointer<LetterProvider> self(this);
    QList<TemplateModel> loaded;
    bool ok = true;
    std::optional<quint64> readAt;
    try {
        Database *db = co_await LocalDatabase::database();
        // The list held is the table as it is: nothing to read or to tell.
        readAt = db->changeStamp(tables::templates);
        // An empty list does not count as current, even under the same stamp, so opening the
        // screen again gives the pull another chance.
        if (self && readAt == m_templatesStamp && !m_templates.isEmpty())
            co_return;
        // The stamp was taken before this read. A change that arrives during the read leaves the
        // older stamp with the list, and the next call reads again instead of trusting it.
        QueryOptions options;
        options.orderBy = QStringLiteral("category ASC, title ASC");
        Rows rows = co_await db->query(tables::templates, options);
        if (rows.isEmpty()) {
            co_await SyncEngine::instance().pullHtmlTemplates();
            // The pull may have written to the table, so the earlier stamp no longer fits; the new
            // one is again taken before the read.
            readAt = db->changeStamp(tables::templates);
            rows = co_await db->query(tables::templates, options);
        }
        loaded = register_page::records<TemplateModel>(rows, "[LetterProvider]");
    } catch (const std::exception &e) {
        // The list shown stays as it was.
        qWarning() << "[LetterProvider] Failed to load templates:" << e.what();
        ok = false;
    }
    // A newer fetch owns the list now.
    if (!self || generation != m_templatesGeneration || !ok)
        co_return;
    m_templates = std::move(loaded);
    // Set together with the list, as the early return above relies on the two belonging to each
    // other.
    m_templatesStamp = readAt;
    Q_EMIT changed();
}

void LetterProvider::openCatalogModal()
{
    // The counter moves before the signals are sent, so a slot on requestRaised that calls the
    // matching consume method already finds the request.
    ++m_catalogModalTrigger;
    Q_EMIT changed();
    Q_EMIT requestRaised();
}

void LetterProvider::triggerNewLetter()
{
    ++m_newLetterTrigger;
    Q_EMIT changed();
    Q_EMIT requestRaised();
}

void LetterProvider::triggerAiDraft()
{
    ++m_aiDraftTrigger;
    Q_EMIT changed();
    Q_EMIT requestRaised();
}

LetterDraft &LetterProvider::draft()
{
    // Made on first use with the provider as its parent, which then owns and deletes it.
    if (!m_draft)
        m_draft = new LetterDraft(Clock::today(), this);
    return *m_draft;
}

void LetterProvider::endSession()
{
    // Moved even when there is no draft. An enterDraft still waiting on the database compares this
    // value and does not tie its row to the new letter.
    ++m_session;
    // The object is reused rather than replaced, so references handed out by draft() stay valid.
    if (m_draft)
        m_draft->startOver(Clock::today());
}

// An empty result means the draft can go on; a text is the reason to show. The outputs call this
// before they read any other value from the draft, because those values include the number.
QCoro::Task<QString> LetterProvider::ensureDraftNumber()
{
    LetterDraft &letter = draft();
    // An example number left in the field is no number: the letter gets its own.
    if (!letter.needsNumber())
        co_return QString();
    QPointer<LetterProvider> self(this);
    // Taken before the wait, so classification uses the wording as it was when the output was
    // asked for.
    const QString category = letter.category();
    const QString subject = letter.text(LetterDraft::Text::Title).trimmed();
    const NumberResult result = co_await takeReferenceNumber(category, subject);
    if (!self)
        co_return QStringLiteral("nomor surat tidak dapat dibuat.");
    if (!result.number)
        co_return result.problem.isEmpty() ? QStringLiteral("nomor surat tidak dapat dibuat.") : result.problem;
    // The counter was already advanced in the database. Keeping the number in the draft lets a
    // later output use it again, also after a cancelled print.
    draft().setText(LetterDraft::Text::Number, *result.number);
    co_return QString();
}

QCoro::Task<LetterProvider::TemplateDownload> LetterProvider::downloadTemplates()
{
    QPointer<LetterProvider> self(this);
    m_downloadingTemplates = true;
    Q_EMIT changed();
    TemplateDownload result;
    try {
        const SyncEngine::TemplatePull pull = co_await SyncEngine::instance().pullHtmlTemplatesReport();
        result.written = pull.written;
        result.fromServer = pull.fromServer;
        result.serverProblem = pull.serverProblem;
        if (self)
            co_await fetchTemplates();
    } catch (const std::exception &e) {
        result.failure = errorText(e);
    }
    // Placed after the try block so the flag is lowered after a caught failure as well; the result
    // is returned whether or not the provider still exists.
    if (self) {
        m_downloadingTemplates = false;
        Q_EMIT changed();
    }
    co_return result;
}

// A trigger of 0 means nothing was ever raised. `answered` jumps to the current value, so several
// raises are answered together: with trigger 3 and answered 1 the first call gives true and sets
// 3, and the next gives false.
static bool consume(int trigger, int &answered)
{
    if (trigger <= 0 || trigger == answered)
        return false;
    answered = trigger;
    return true;
}

bool LetterProvider::consumeCatalogModalRequest()
{
    return consume(m_catalogModalTrigger, m_catalogModalAnswered);
}

bool LetterProvider::consumeNewLetterRequest()
{
    return consume(m_newLetterTrigger, m_newLetterAnswered);
}

bool LetterProvider::consumeAiDraftRequest()
{
    return consume(m_aiDraftTrigger, m_aiDraftAnswered);
}

QCoro::Task<bool> LetterProvider::createLetter(NewLetter input)
{
    const Outcome outcome = co_await createLetterOutcome(std::move(input));
    co_return outcome.success;
}

QCoro::Task<Outcome> LetterProvider::createLetterOutcome(NewLetter input)
{
    QPointer<LetterProvider> self(this);
    const LetterModel letter = outgoingLetter(input);
    const bool numberHere = numberedHere(input.referenceNumber);
    // The letter's own date decides the month and year in its number; a blank or unreadable date
    // falls back to the current time.
    const QDateTime numberDate = parseLetterDate(input.date).value_or(Clock::now());
    const QString category = input.category;
    const QString subject = input.subject;
    Row row = letter.toMap();

    try {
        Database *db = co_await LocalDatabase::database();
        std::function<QString(Transaction &)> body =
            [row, numberHere, numberDate, category, subject](Transaction &txn) mutable {
                // The number replaces the placeholder in the lambda's own copy of the row, just
                // before the insert. If the block is used up, takeNumber throws here and the
                // insert is not reached.
                if (numberHere)
                    row.insert(QStringLiteral("reference_number"), takeNumber(txn, category, subject, numberDate));
                txn.insert(tables::correspondence, row);
                return row.value(QStringLiteral("reference_number")).toString();
            };
        co_await db->transaction<QString>(std::move(body));
    } catch (const std::exception &e) {
        qWarning() << "[LetterProvider] Failed to record letter:" << e.what();
        // The text goes to the caller unchanged, which is how the reason in a NumberingError
        // reaches the screen.
        co_return Outcome::invalid(QString::fromUtf8(e.what()));
    }
    // The letter is recorded by now, so a provider that is gone only means there is no page to
    // reload.
    if (self)
        co_await self->fetchLetters();
    co_return Outcome::ok();
}

QCoro::Task<Outcome> LetterProvider::enterDraft(LetterRegisterEntry entry)
{
    QPointer<LetterProvider> self(this);
    // Session and earlier row are read before the first wait, so they describe the letter being
    // entered and not one started meanwhile.
    const quint64 session = m_session;
    const std::optional<LetterRegisterRow> earlier = draft().registerRow();
    const LetterModel letter = outgoingLetter(entry);
    const bool numberHere = numberedHere(entry.referenceNumber);
    const QDateTime numberDate = parseLetterDate(entry.date).value_or(Clock::now());
    const QString category = entry.category;
    const QString subject = entry.subject;
    const Row row = letter.toMap();
    const Row changes = laterOutput(letter);

    LetterRegisterRow entered;
    try {
        Database *db = co_await LocalDatabase::database();
        std::function<LetterRegisterRow(Transaction &)> body =
            [row, changes, earlier, numberHere, numberDate, category, subject](Transaction &txn) {
                const QString number = row.value(QStringLiteral("reference_number")).toString();
                // The same letter under the same number: its row, while it still holds the number.
                if (earlier && !numberHere && earlier->referenceNumber == number) {
                    // Both the identifier and the number must still match. If the row was deleted
                    // or renumbered, the update touches nothing and the letter goes on to be
                    // inserted as a new row. Printing a letter and then saving it as PDF under the
                    // same number thus leaves one row.
                    const QVariantList which{earlier->uuid, earlier->referenceNumber};
                    if (txn.update(tables::correspondence, changes, QStringLiteral("uuid = ? AND reference_number = ?"),
                                   which) > 0)
                        return *earlier;
                }
                // A fresh copy is filled because the captured row is constant here. It carries the
                // new identifier from outgoingLetter, not the one of the earlier row.
                Row fresh = row;
                if (numberHere)
                    fresh.insert(QStringLiteral("reference_number"), takeNumber(txn, category, subject, numberDate));
                txn.insert(tables::correspondence, fresh);
                // Identifier and final number go back together, since the next output of this
                // draft needs both to find the row again.
                return LetterRegisterRow{fresh.value(QStringLiteral("uuid")).toString(),
                                         fresh.value(QStringLiteral("reference_number")).toString()};
            };
        entered = co_await db->transaction<LetterRegisterRow>(std::move(body));
    } catch (const std::exception &e) {
        qWarning() << "[LetterProvider] Failed to record letter:" << e.what();
        co_return Outcome::invalid(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return Outcome::ok();
    // A letter of an ended session is not the one now written.
    if (session == m_session)
        draft().setRegisterRow(entered);
    // Reloads even when the session has changed, as the row was written all the same.
    co_await fetchLetters();
    co_return Outcome::ok();
}

QCoro::Task<Outcome> LetterProvider::recordDraft(QString status, LetterContext context)
{
    QPointer<LetterProvider> self(this);
    const QString numberProblem = co_await ensureDraftNumber();
    if (!self)
        co_return Outcome::failure(QStringLiteral("buku agenda tidak dapat ditulis."));
    if (!numberProblem.isEmpty())
        co_return Outcome::failure(numberProblem);
    // Built only after the number is settled, so that the entry carries it.
    LetterRegisterEntry entry = draft().registerEntry(status, context);
    co_return co_await enterDraft(std::move(entry));
}

QCoro::Task<Outcome> LetterProvider::printDraft(LetterContext context)
{
    QPointer<LetterProvider> self(this);
    const QString failed = QStringLiteral("Gagal mencetak: ");
    const QString numberProblem = co_await ensureDraftNumber();
    if (!self)
        co_return Outcome::failure(failed + QStringLiteral("surat tidak dapat dibuat."));
    if (!numberProblem.isEmpty())
        co_return Outcome::failure(failed + numberProblem);
    // The register gets what the document carries.
    const OfficialLetter values = draft().officialLetter(context);
    const QString jobName = draft().printJobName();
    // Document values, job name and entry are all read before the first wait of the print, so
    // edits made while it runs do not make the register differ from the paper.
    const LetterRegisterEntry entry = draft().registerEntry(QStringLiteral("Tercetak"), context);
    DirectPrintService &service = DirectPrintService::instance();
    PrintStatus status = PrintStatus::Cancelled;
    try {
        PdfDocument document = co_await service.generateWordLetterPdfDoc(values);
        status = co_await service.printWordLetterNative(std::move(document), jobName);
    } catch (...) {
        co_return Outcome::failure(failed + errorText(std::current_exception()));
    }
    // The number taken above stays counted and stays in the draft, although no row is written.
    if (status == PrintStatus::Cancelled)
        co_return Outcome::cancelled(QStringLiteral("Pencetakan dibatalkan; surat tidak dicatat ke BUKU AGENDA."));
    if (!self)
        co_return Outcome::ok();
    const Outcome recorded = co_await enterDraft(entry);
    // Reports a failure although the paper has gone out, so the text has to say both.
    if (!recorded)
        co_return Outcome::failure(QStringLiteral("Gagal mencatat surat ke BUKU AGENDA (") + recorded.message
                                   + QStringLiteral("); surat sudah dikirim ke printer."));
    co_return Outcome::ok(QStringLiteral("Surat dikirim ke printer & dicatat ke BUKU AGENDA."));
}

QCoro::Task<LetterProvider::SavedPdf> LetterProvider::saveDraftPdf(LetterContext context)
{
    QPointer<LetterProvider> self(this);
    const QString failed = QStringLiteral("Gagal menyimpan PDF: ");
    SavedPdf saved;
    const QString numberProblem = co_await ensureDraftNumber();
    if (!self || !numberProblem.isEmpty()) {
        // The problem text exists only while the provider does; otherwise a fixed reason stands in
        // for it.
        saved.outcome = Outcome::failure(failed + (self ? numberProblem : QStringLiteral("surat tidak dapat dibuat.")));
        co_return saved;
    }
    const OfficialLetter values = draft().officialLetter(context);
    const QString fileName = draft().pdfFileName();
    // Read before the PDF is made, for the same reason as in printDraft.
    const LetterRegisterEntry entry = draft().registerEntry(QStringLiteral("Ekspor PDF"), context);
    DirectPrintService &service = DirectPrintService::instance();
    try {
        PdfDocument document = co_await service.generateWordLetterPdfDoc(values);
        saved.path = co_await service.saveWordLetterPdfNative(std::move(document), fileName);
    } catch (...) {
        saved.outcome = Outcome::failure(failed + errorText(std::current_exception()));
        co_return saved;
    }
    // Native separators are for the message only; `saved.path` keeps the form the service
    // returned.
    const QString where = QDir::toNativeSeparators(saved.path);
    if (!self) {
        saved.outcome = Outcome::ok();
        co_return saved;
    }
    // The file exists from here on, so `saved.path` stays set even when the entry fails and the
    // caller can still reach the document.
    const Outcome recorded = co_await enterDraft(entry);
    if (recorded)
        saved.outcome = Outcome::ok(QStringLiteral("Dokumen PDF berhasil disimpan ke ") + where
                                    + QStringLiteral(" & dicatat ke BUKU AGENDA"));
    else
        saved.outcome = Outcome::failure(QStringLiteral("Gagal mencatat surat ke BUKU AGENDA (") + recorded.message
                                         + QStringLiteral("); dokumen PDF tersimpan di ") + where);
    co_return saved;
}

QCoro::Task<LetterProvider::NumberResult> LetterProvider::takeReferenceNumber(QString category, QString subject)
{
    // Read once, so that the month and the year in the number come from the same moment.
    const QDateTime date = Clock::now();
    NumberResult result;
    try {
        Database *db = co_await LocalDatabase::database();
        std::function<QString(Transaction &)> body = [category, subject, date](Transaction &txn) {
            return takeNumber(txn, category, subject, date);
        };
        const QString number = co_await db->transaction<QString>(std::move(body));
        result.number = number;
    } catch (const NumberingError &e) {
        // NumberingError derives from std::runtime_error, so its handler must stand before the
        // general one or its reason would be replaced by the generic text.
        result.problem = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        qWarning() << "[LetterProvider] Failed to take a letter number:" << e.what();
        // A database error is logged in full, while the caller gets only this general sentence.
        result.problem = QStringLiteral("penomoran surat tidak dapat dibaca.");
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> LetterProvider::takeNextReferenceNumber(QString category, QString subject)
{
    const NumberResult result = co_await takeReferenceNumber(std::move(category), std::move(subject));
    co_return result.number;
}

QCoro::Task<QString> LetterProvider::generateNextReferenceNumber(QString category,
                                                                 std::optional<QDateTime> date,
                                                                 QString subject)
{
    // These values stand when the table is empty or cannot be read, so the caller still gets a
    // text, with the sequence 001. Unlike numberingRow, nothing is inserted here.
    QString format = defaultFormat;
    QString unit = defaultUnit;
    qint64 lastNumber = 0;
    try {
        Database *db = co_await LocalDatabase::database();
        QueryOptions first;
        first.limit = 1;
        const Rows rows = co_await db->query(tables::numberings, first);
        if (!rows.isEmpty()) {
            format = read::textOr(rows.first().value(QStringLiteral("format")), defaultFormat);
            lastNumber = read::lenientInt(rows.first().value(QStringLiteral("last_number"))).value_or(0);
            unit = read::textOr(rows.first().value(QStringLiteral("unit_code")), defaultUnit);
        }
    } catch (const std::exception &e) {
        qWarning() << "[LetterProvider] Failed to read numbering:" << e.what();
    }
    co_return formatReferenceNumber(format, lastNumber, unit, category, subject,
                                    date.value_or(Clock::now()));
}

QString LetterProvider::classificationCode(const QString &category, const QString &subject)
{
    // First hit wins; a needle may sit inside a word ("diskusi" holds "sk").
    struct Rule
    {
        const char *needles[2];
        const char *code;
    };
    // Order matters, as a text can fit several rules: "Surat Tugas pengantar" gives 421.2 because
    // the rule for "tugas" comes before the one for "pengantar". Needles must be in lower case,
    // since the text is lowered before the search.
    static constexpr Rule rules[] = {
        {{"sk", "keputusan"}, "421.1"},
        {{"tugas", "perintah"}, "421.2"},
        {{"keterangan", nullptr}, "421.3"},
        {{"undangan", nullptr}, "005"},
        {{"edaran", "pemberitahuan"}, "420"},
        {{"pengantar", nullptr}, "421.5"},
        {{"perjanjian", "mou"}, "421.6"},
    };
    // The space keeps a needle from forming across the border, such as a category ending in "s"
    // before a subject starting with "k".
    const QString text = (category + QLatin1Char(' ') + subject).toLower();
    for (const Rule &rule : rules) {
        for (const char *needle : rule.needles) {
            // Rules with one needle have a null second slot, which must be skipped before the
            // search.
            if (needle && text.contains(QLatin1String(needle)))
                return QString::fromLatin1(rule.code);
        }
    }
    return QStringLiteral("421");
}

QString LetterProvider::formatReferenceNumber(const QString &format, qint64 lastNumber,
                                              const QString &unit, const QString &category,
                                              const QString &subject, const QDateTime &date)
{
    const int month = date.date().month();
    // An invalid date has month 0, which is replaced by 1 so that romanMonth gets a value within 1
    // to 12.
    const QString roman = dates::romanMonth(month >= 1 && month <= 12 ? month : 1);
    // Three digits are a minimum, not a limit: a last number of 6 gives "007" and 1233 gives
    // "1234".
    const QString number = QString::number(lastNumber + 1).rightJustified(3, QLatin1Char('0'));
    QString result = format;
    // Each tag is replaced wherever it occurs, and a tag not listed stays in the text. The default
    // format with last number 6, unit "SMK", category "Surat Tugas", an empty subject and a date
    // in March 2025 gives "421.2/007/SMK/III/2025".
    result.replace(QStringLiteral("{KLASIFIKASI}"), classificationCode(category, subject));
    result.replace(QStringLiteral("{NO}"), number);
    result.replace(QStringLiteral("{UNIT}"), unit);
    result.replace(QStringLiteral("{BULAN_ROMAWI}"), roman);
    result.replace(QStringLiteral("{TAHUN}"), QString::number(date.date().year()));
    return result;
}

std::optional<QDateTime> LetterProvider::parseLetterDate(const QString &text)
{
    // Blank and unreadable texts both end as nullopt, and the methods that record a letter then
    // use the current time. Text that is no valid date-time is tried once more as a plain date,
    // which gets midnight local time.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(trimmed, Qt::ISODate);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    return std::nullopt;
}

} // namespace velto
