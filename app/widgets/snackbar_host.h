#pragma once

// One-line messages at the bottom of a window. One at a time: a new message
// replaces the one on screen. Screens reach the host of their window with
// SnackbarHost::of(widget) or simply call showSnackbar(widget, ...).

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace velto {

enum class SnackbarKind {
    Neutral, // dark grey
    Success, // green
    Failure, // red; texts beginning "Gagal"
    Violet,
    Warning, // deep orange
};

struct Snackbar {
    static constexpr int DefaultMs = 4000;
    static constexpr int UntilDismissed = -1;

    QString text;
    SnackbarKind kind = SnackbarKind::Neutral;
    int durationMs = DefaultMs; // UntilDismissed keeps it until closed or acted on
    QString actionLabel;        // empty: no action button
    std::function<void()> action;
    QIcon icon;                 // optional leading icon
};

class SnackbarHost : public QWidget
{
    Q_OBJECT
public:
    // Installs a host on `window` (a top-level widget); usually done by of().
    explicit SnackbarHost(QWidget *window);
    ~SnackbarHost() override;

    // The host of the main window that `widget` belongs to. A dialog's
    // messages go to the window beneath it, so they survive the dialog
    // closing. Creates the host on first use; nullptr only for a nullptr widget.
    static SnackbarHost *of(QWidget *widget);

    void showMessage(const Snackbar &snackbar);
    void dismiss();

    bool isShowing() const;
    QString currentText() const;
    SnackbarKind currentKind() const;
    int currentDurationMs() const;

Q_SIGNALS:
    void shown(const QString &text);
    void dismissed(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reposition();
    void runAction();

    QPointer<QWidget> m_window;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_action = nullptr;
    QToolButton *m_close = nullptr;
    QTimer *m_timer = nullptr;
    Snackbar m_current;
    bool m_showing = false;
};

// Shortcuts for screens. Nothing happens when `context` is nullptr.
void showSnackbar(QWidget *context, const Snackbar &snackbar);
void showSnackbar(QWidget *context, const QString &text, SnackbarKind kind = SnackbarKind::Neutral,
                  int durationMs = Snackbar::DefaultMs);
// Green on success, red otherwise.
void showResultSnackbar(QWidget *context, const QString &text, bool success, int durationMs = Snackbar::DefaultMs);

QColor snackbarColor(SnackbarKind kind);

} // namespace velto
