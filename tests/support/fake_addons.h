#pragma once

// Fakes of the four add-ons, registered on the real channel names of
// velto_channels.h, for tests of the logic.

#include "velto_binding.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <vector>

namespace velto::test {

// Reports the given kinds (offline by default) and sends changes on demand.
class FakeConnectivity
{
public:
    explicit FakeConnectivity(Binding &binding, QStringList kinds = {QStringLiteral("none")});
    ~FakeConnectivity();
    // Sets the kinds and sends them to every listener.
    void change(QStringList kinds);
    // Makes the next checks fail with this error code (empty: answer again).
    void failChecks(QString code) { m_failCode = std::move(code); }
    void failStream(const QString &code, const QString &message);
    int listeners() const;
    int checks() const { return m_checks; }

private:
    Binding &m_binding;
    QStringList m_kinds;
    QString m_failCode;
    int m_checks = 0;
    std::vector<EventSinkPtr> m_sinks;
};

// Keeps the PDF bytes the logic lays out instead of printing them.
class FakePrinting
{
public:
    struct Job {
        int jobId = 0;
        QString name;
        QSizeF proposed; // points
        bool dynamicLayout = false;
        QSizeF laidOutFor; // the paper the layout was asked for
        QByteArray pdf;
    };
    enum class Outcome { Print, Cancel, Fail };

    explicit FakePrinting(Binding &binding);
    ~FakePrinting();
    void setOutcome(Outcome outcome) { m_outcome = outcome; }
    // The paper the "user" picks in the dialog (points); empty keeps the proposal.
    void setChosenPaper(QSizeF paper) { m_chosen = paper; }
    // How long the "user" looks at the dialog before answering it.
    void setDialogMs(int ms) { m_dialogMs = ms; }
    const QList<Job> &jobs() const { return m_jobs; }

private:
    Binding &m_binding;
    Outcome m_outcome = Outcome::Print;
    QSizeF m_chosen;
    int m_dialogMs = 0;
    QList<Job> m_jobs;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    void answer(const QVariantMap &args, ReplyCallback r);
};

// Displays and cursor position as the test sets them.
class FakeScreenInfo
{
public:
    struct Display {
        QString id;
        QRect geometry;
        QRect visible; // empty: the display reports no visible area
        double scale = 1.0;
    };
    explicit FakeScreenInfo(Binding &binding);
    ~FakeScreenInfo();
    // The first display is the primary one.
    void setDisplays(QList<Display> displays) { m_displays = std::move(displays); }
    void setCursor(QPoint p) { m_cursor = p; }
    const QStringList &calls() const { return m_calls; }

private:
    Binding &m_binding;
    QList<Display> m_displays;
    QPoint m_cursor;
    QStringList m_calls;
};

// Records every call and keeps the window's state.
class FakeWindowControl
{
public:
    struct State {
        QSize size{1280, 720};
        QPoint position{10, 10};
        QSize minimumSize;
        QString title = QStringLiteral("velto_desktop");
        QString titleBarStyle = QStringLiteral("normal");
        bool buttonsVisible = true;
        bool fullScreen = false;
        bool maximized = false;
        bool minimized = false;
        bool skipTaskbar = false;
        bool visible = false;
        bool focused = false;
        QVariantMap background;
    };
    struct Call {
        QString method;
        QVariant args;
    };
    explicit FakeWindowControl(Binding &binding);
    ~FakeWindowControl();
    State &state() { return m_state; }
    const QList<Call> &calls() const { return m_calls; }
    QStringList methods() const;

private:
    ChannelReply handle(const QString &method, const QVariant &args);
    Binding &m_binding;
    State m_state;
    QList<Call> m_calls;
};

} // namespace velto::test
