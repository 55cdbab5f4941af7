#pragma once

// The one place a list or a section shows its state: a busy ring while it
// loads, a message (or a card) when it has nothing to show, otherwise its
// content, which may be more than one page (a grid and a table of the same rows).
// A read that failed with nothing to show says why, with "Coba lagi", instead
// of passing for an empty list.

#include <QPointer>
#include <QStackedWidget>

#include <functional>

class QLabel;
class QPixmap;
class QPushButton;

namespace velto {

struct Outcome;

class BusyIndicator;

class StateArea : public QStackedWidget
{
    Q_OBJECT
public:
    // How tall the area asks to be: as its tallest page (a plain stack), or
    // as the page it shows, so a short list leaves no gap under it.
    enum class Height { tallestPage, shownPage };

    explicit StateArea(QWidget *parent = nullptr, Height height = Height::tallestPage);

    // The busy page: a ring of `diameter` and `thickness` in `color`,
    // centred, with `text` beside it when given.
    BusyIndicator *setBusyRing(const QColor &color, int diameter = 36, int thickness = 3, const QString &text = {});
    // The empty page: `icon` over the message, centred.
    QLabel *setEmptyMessage(const QPixmap &icon, const QString &text);
    // The empty page: the message alone, centred.
    QLabel *setEmptyText(const QString &text);
    // The empty page: a card with a folder mark, the message and
    // "Tambah Data Baru", which runs `add`.
    QWidget *setEmptyCard(const QString &text, std::function<void()> add);
    // Any other page as the empty page.
    void setEmptyPage(QWidget *page);
    // The failed page: "Gagal <action>: <reason>" and "Coba lagi", which
    // runs `retry`.
    QWidget *setFailedPage(const QString &action, std::function<void()> retry);
    // A page shown when the area is neither busy nor empty; the first is
    // content 0.
    int addContent(QWidget *page);

    QWidget *busyPage() const { return m_busy; }
    QWidget *spinner() const;
    QWidget *emptyPage() const { return m_empty; }
    QLabel *emptyLabel() const { return m_emptyLabel; }
    QWidget *failedPage() const { return m_failed; }
    QLabel *failedLabel() const { return m_failedLabel; }
    QPushButton *retryButton() const { return m_retry; }

    // Busy wins over empty; content `content` shows when neither holds.
    void showState(bool busy, bool empty, int content = 0);
    // The same, but an empty area whose last read failed shows the failed
    // page with that read's reason (rows kept from an earlier read still show).
    void showState(bool busy, bool empty, const Outcome &lastRead, int content = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void placeEmpty(QWidget *page);
    void showPage(QWidget *shown);

    Height m_height;
    QWidget *m_busy = nullptr;
    BusyIndicator *m_ring = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QWidget *m_failed = nullptr;
    QLabel *m_failedLabel = nullptr;
    QPushButton *m_retry = nullptr;
    QString m_failedAction;
    QList<QWidget *> m_contents;
    QPointer<QWidget> m_focusBeforeHiding;
    QPointer<QWidget> m_focusWhileHidden;
};

// The info mark and grey line a short list shows in its place when it has
// no rows (the list keeps its header where it has one).
QWidget *emptyNotice(const QString &objectName, const QString &text, QWidget *parent);

} // namespace velto
