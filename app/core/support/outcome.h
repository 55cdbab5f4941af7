#pragma once

// What a change tells the screen that asked for it: done, or why not.
//
// A failure carries its kind so the screen can tell the clerk the truth:
// the server refused (its own words and status), the server could not be
// reached (the offline road may apply), or a local rule stopped it. `message`
// is the reason (or the success text); failureText() puts the action in front
// of it: "Gagal menyimpan rombel: Nama rombel sudah dipakai. (HTTP 422)".

#include <QString>

namespace velto {

enum class OutcomeKind {
    done,        // the change is applied
    refused,     // the server answered 4xx, or an answer that does not do the job
    unreachable, // no answer, a time-out, a connection error, a server error (5xx)
    invalid,     // a local rule (bad input, missing record, a failed local write)
    cancelled,   // the clerk stopped it (a print dialog closed without printing)
};

struct Outcome {
    bool success = false;
    QString message;
    OutcomeKind kind = OutcomeKind::invalid;
    int status = 0; // the HTTP status of a refusal or a server error, when one came

    static Outcome ok(QString message = {}) { return {true, std::move(message), OutcomeKind::done, 0}; }
    // A failure for a local reason; `message` is shown as it stands.
    static Outcome failure(QString message) { return {false, std::move(message), OutcomeKind::invalid, 0}; }
    static Outcome invalid(QString rule) { return failure(std::move(rule)); }
    // The server's own words; the status is added unless the words name it.
    static Outcome refused(QString serverMessage, int status);
    // `detail` is optional; without it the reason is that the server cannot be reached.
    static Outcome unreachable(QString detail = {}, int status = 0);
    // Applied here while the server could not be reached: the change waits
    // to be sent; `message` says so.
    static Outcome offline(QString message) { return {true, std::move(message), OutcomeKind::unreachable, 0}; }
    // Not done because the clerk chose so: no failure, nothing applied.
    static Outcome cancelled(QString message) { return {false, std::move(message), OutcomeKind::cancelled, 0}; }

    bool refusedByServer() const { return !success && kind == OutcomeKind::refused; }
    bool outOfReach() const { return !success && kind == OutcomeKind::unreachable; }
    // Done here, but not yet on the server (see offline()).
    bool waitsForServer() const { return success && kind == OutcomeKind::unreachable; }
    bool wasCancelled() const { return !success && kind == OutcomeKind::cancelled; }

    // "Gagal <action>: <reason>" for a failure; the message itself for a
    // success, or `successText` when the success carries none.
    QString failureText(const QString &action) const;
    QString text(const QString &action, const QString &successText = {}) const;

    // The same outcome with another success text (a failure stays as it is).
    Outcome withSuccessText(QString text) const;

    explicit operator bool() const { return success; }
    bool operator==(const Outcome &) const = default;
};

// The sends of a batch of waiting rows: the first failure is the batch's,
// and a server out of reach stops the rest (they wait for the next chance).
class SendTally
{
public:
    // Counts one send of `rows` rows; false when the batch should stop.
    bool add(const Outcome &sent, int rows = 1)
    {
        if (sent)
            return true;
        m_left += rows;
        if (m_result)
            m_result = sent;
        return !sent.outOfReach();
    }
    void fail(Outcome failure) { m_result = std::move(failure); }
    int left() const { return m_left; }
    const Outcome &result() const { return m_result; }

private:
    Outcome m_result = Outcome::ok();
    int m_left = 0;
};

inline const QString &unreachableReason()
{
    static const QString text = QStringLiteral("server tidak dapat dijangkau.");
    return text;
}

inline Outcome Outcome::refused(QString serverMessage, int status)
{
    QString text = serverMessage.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("permintaan ditolak server.");
    if (status > 0) {
        const QString code = QStringLiteral("HTTP %1").arg(status);
        if (!text.contains(code))
            text += QStringLiteral(" (%1)").arg(code);
    }
    return {false, std::move(text), OutcomeKind::refused, status};
}

inline Outcome Outcome::unreachable(QString detail, int status)
{
    QString text = detail.trimmed().isEmpty() ? unreachableReason() : detail.trimmed();
    return {false, std::move(text), OutcomeKind::unreachable, status};
}

inline QString Outcome::failureText(const QString &action) const
{
    if (action.isEmpty() || kind == OutcomeKind::cancelled)
        return message;
    if (message.startsWith(QLatin1String("Gagal")))
        return message;
    return QStringLiteral("Gagal %1: %2").arg(action, message);
}

inline QString Outcome::text(const QString &action, const QString &successText) const
{
    if (success)
        return message.isEmpty() ? successText : message;
    return failureText(action);
}

inline Outcome Outcome::withSuccessText(QString text) const
{
    if (!success)
        return *this;
    Outcome copy = *this;
    copy.message = std::move(text);
    return copy;
}

} // namespace velto
