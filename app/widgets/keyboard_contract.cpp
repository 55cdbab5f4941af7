#include "widgets/keyboard_contract.h"

#include "core/support/async.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace velto::keyboard {

namespace {

// Dynamic properties the contract keeps on a dialog.
constexpr const char *kCleanState = "_velto_cleanState";
constexpr const char *kDiscardAsked = "_velto_discardAsked";
constexpr const char *kDiscardConfirmed = "_velto_discardConfirmed";

// Fields mark their own focus with the sheet's focused border.
bool marksOwnFocus(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}

// What a clerk fills in: the first of these is where a dialog opens.
bool isField(const QWidget *w)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return !edit->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (qobject_cast<const QComboBox *>(w))
        return true;
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->isCheckable() && !qobject_cast<const QPushButton *>(w);
    return false;
}

bool takesTab(const QWidget *w, const QWidget *window)
{
    return w->isEnabled() && w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus);
}

// The ring around the focused control. A QFocusFrame, so the accessibility
// tree leaves it out like the style's own focus frames; it is placed by hand
// and drawn inside the control, so it is never cut by a parent.
class FocusRing : public QFocusFrame
{
public:
    using QFocusFrame::QFocusFrame;

    void follow(QWidget *target)
    {
        m_target = target;
        setParent(target);
        setGeometry(target->rect());
        raise();
        show();
    }

    QWidget *target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor dark = theme::tone(theme::palette().primary, 30);
        // A dark outer line and a white inner one: visible on white cards
        // and on the blue buttons alike.
        QPainterPath outer;
        outer.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        p.setPen(QPen(dark, 2));
        p.drawPath(outer);
        QPainterPath inner;
        inner.addRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4.5, 4.5);
        p.setPen(QPen(Qt::white, 1));
        p.drawPath(inner);
    }

private:
    QPointer<QWidget> m_target;
};

QString fieldValue(const QWidget *w)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return text->toPlainText();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->toPlainText();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->text();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return QString::number(combo->currentIndex()) + u'|' + combo->currentText();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->isCheckable() ? QString::number(button->isChecked()) : QString();
    return {};
}

QStringList fieldState(QDialog *dialog)
{
    QStringList state;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        // A combo box's own line edit is read through the combo box.
        if (isField(w) && !qobject_cast<QComboBox *>(w->parentWidget()))
            state << fieldValue(w);
    }
    return state;
}

// The Linux accessibility bridge names a combo box by its current text, so
// "Filter gender" would reach a screen reader as "Perempuan". The name we
// gave it travels on as the description.
void describeByName(QComboBox *combo)
{
    if (combo->accessibleDescription().isEmpty() && !combo->accessibleName().isEmpty())
        combo->setAccessibleDescription(combo->accessibleName());
}

class Contract : public QObject
{
public:
    explicit Contract(QObject *parent) : QObject(parent) {}

    FocusRing *ring() const { return m_ring; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                focusIn(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event)->reason());
            break;
        case QEvent::FocusOut:
            if (m_ring && m_ring->target() == watched)
                m_ring->hide();
            if (watched->isWidgetType())
                focusLeft(static_cast<QWidget *>(watched));
            break;
        case QEvent::EnabledChange:
            if (watched->isWidgetType())
                enabledChanged(static_cast<QWidget *>(watched));
            break;
        case QEvent::Resize:
            if (m_ring && m_ring->target() == watched && m_ring->isVisible())
                m_ring->setGeometry(static_cast<QWidget *>(watched)->rect());
            break;
        case QEvent::Polish:
            // Tab leaves a table; the arrows move inside it.
            if (auto *view = qobject_cast<QAbstractItemView *>(watched))
                view->setTabKeyNavigation(false);
            else if (auto *combo = qobject_cast<QComboBox *>(watched))
                describeByName(combo);
            break;
        case QEvent::Show:
            if (auto *area = qobject_cast<QScrollArea *>(watched))
                scrollAreaShown(area);
            // A window coming back from the task bar is not opened anew.
            else if (auto *dialog = qobject_cast<QDialog *>(watched);
                     dialog && dialog->isWindow() && !event->spontaneous())
                dialogShown(dialog);
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            if (watched->isWidgetType())
                rememberCleanState(static_cast<QWidget *>(watched));
            if (event->type() == QEvent::KeyPress && qobject_cast<QDialog *>(watched))
                return escapeOnDialog(static_cast<QDialog *>(watched), static_cast<QKeyEvent *>(event));
            if (event->type() == QEvent::KeyPress && watched->isWidgetType())
                return enterOnButton(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
            break;
        default:
            break;
        }
        return false;
    }

private:
    void focusIn(QWidget *w, Qt::FocusReason reason)
    {
        // Focus that comes back with its window or after a popup keeps the
        // mark it had; a click takes it away.
        bool mark = reason != Qt::MouseFocusReason;
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            mark = m_lastMarked == w;
        m_lastMarked = mark ? w : nullptr;
        if (!mark || w->window() == w || marksOwnFocus(w) || qobject_cast<QFocusFrame *>(w)) {
            if (m_ring)
                m_ring->hide();
            return;
        }
        if (!m_ring)
            m_ring = new FocusRing(w);
        m_ring->follow(w);
    }

    // Qt hands the focus of a control that disables itself (a button whose
    // work has started) to the next one, where the next keys would type or
    // press. The focus waits on no control instead, and comes back to the
    // control when it is enabled again, unless the clerk moved it meanwhile.
    void focusLeft(QWidget *w)
    {
        m_justLeft = w;
        m_justLeftReason = m_lastMarked == w ? Qt::TabFocusReason : Qt::MouseFocusReason;
        // The change that disabled it follows at once, in the same call.
        QTimer::singleShot(0, this, [this] { m_justLeft = nullptr; });
    }

    void enabledChanged(QWidget *w)
    {
        if (!w->isEnabled()) {
            if (w != m_justLeft || w->window() == w)
                return;
            m_justLeft = nullptr;
            QWidget *now = QApplication::focusWidget();
            if (now && now != w && now->window() == w->window())
                now->clearFocus();
            m_parked = w;
            m_parkedReason = m_justLeftReason;
            return;
        }
        if (w != m_parked || !w->isEnabled())
            return;
        m_parked = nullptr;
        if (w->isVisible() && !w->window()->focusWidget())
            w->setFocus(m_parkedReason);
    }

    // Enter presses the focused button, as Space does; Qt does it only for
    // a dialog's push buttons.
    static bool enterOnButton(QWidget *w, QKeyEvent *key)
    {
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || w != QApplication::focusWidget())
            return false;
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        auto *push = qobject_cast<QPushButton *>(button);
        if (push && (push->autoDefault() || push->isDefault()))
            return false;
        // Boxes and switches are checked by Space; push and tool buttons are
        // pressed, also where they stand for tabs.
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)
            || (button->isCheckable() && !push && !qobject_cast<QToolButton *>(button)))
            return false;
        button->click();
        return true;
    }

    // Before the first key or click in a dialog: what it holds now is what
    // the program put there, not what the clerk changed.
    static void rememberCleanState(QWidget *w)
    {
        auto *dialog = qobject_cast<QDialog *>(w->window());
        if (dialog && !dialog->property(kCleanState).isValid())
            dialog->setProperty(kCleanState, fieldState(dialog));
    }

    // A container that scrolls a form is no stop of its own: Tab goes to
    // its fields, and the area follows the focused one. An area with
    // nothing to focus stays a stop, so the keys can still scroll it.
    static void scrollAreaShown(QScrollArea *area)
    {
        if (!area->widget() || area->focusPolicy() == Qt::NoFocus)
            return;
        const auto inside = area->widget()->findChildren<QWidget *>();
        if (std::any_of(inside.begin(), inside.end(), [](QWidget *w) {
                return w->isEnabled() && !w->isHidden() && (w->focusPolicy() & Qt::TabFocus);
            }))
            area->setFocusPolicy(Qt::NoFocus);
    }

    static void dialogShown(QDialog *dialog)
    {
        // A dialog shown again starts clean.
        dialog->setProperty(kCleanState, QVariant());
        dialog->setProperty(kDiscardConfirmed, QVariant());
        // Enter presses the main button where the dialog named none; the
        // dialog itself would take the first button, often "Batal".
        const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
        const bool hasDefault = std::any_of(buttons.begin(), buttons.end(),
                                            [](const QPushButton *b) { return b->isDefault(); });
        if (!hasDefault) {
            constexpr theme::Role mainRoles[] = {theme::Role::primary, theme::Role::success, theme::Role::violet,
                                                 theme::Role::orange, theme::Role::hero};
            QPushButton *main = nullptr;
            for (QPushButton *b : buttons)
                if (b->isVisibleTo(dialog) && std::find(std::begin(mainRoles), std::end(mainRoles), theme::roleOf(b)) != std::end(mainRoles))
                    main = b; // the last one: button rows end with the main action
            if (main)
                main->setDefault(true);
        }
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard] {
            if (guard)
                openOnFirstField(guard);
        });
    }

    static void openOnFirstField(QDialog *dialog)
    {
        QWidget *current = dialog->focusWidget();
        if (current && current != dialog && isField(current))
            return;
        QWidget *first = nullptr;
        QWidget *w = dialog;
        while ((w = w->nextInFocusChain()) != dialog && w) {
            if (w->window() == dialog && isField(w) && takesTab(w, dialog)
                && !qobject_cast<QComboBox *>(w->parentWidget())) {
                first = w;
                break;
            }
        }
        if (first)
            first->setFocus(Qt::TabFocusReason);
    }

    bool escapeOnDialog(QDialog *dialog, QKeyEvent *key)
    {
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        if (dialog->property(kDiscardConfirmed).toBool() || !hasUnsavedInput(dialog))
            return false;
        if (!dialog->property(kDiscardAsked).toBool())
            detach(askBeforeClosing(QPointer<QDialog>(dialog)), "[keyboard] ask before closing");
        return true;
    }

    static QCoro::Task<> askBeforeClosing(QPointer<QDialog> dialog)
    {
        dialog->setProperty(kDiscardAsked, true);
        ConfirmationDialog::Options options;
        options.title = QString::fromUtf8(kDiscardTitle);
        options.message = QString::fromUtf8(kDiscardMessage);
        options.confirmLabel = QStringLiteral("Tutup Tanpa Menyimpan");
        options.cancelLabel = QStringLiteral("Lanjut Mengisi");
        options.destructive = true;
        const bool discard = co_await ConfirmationDialog::ask(dialog, options);
        if (!dialog)
            co_return;
        dialog->setProperty(kDiscardAsked, false);
        if (discard) {
            dialog->setProperty(kDiscardConfirmed, true);
            dialog->reject();
        }
    }

    QPointer<FocusRing> m_ring;
    QPointer<QWidget> m_lastMarked;
    QPointer<QWidget> m_justLeft;
    Qt::FocusReason m_justLeftReason = Qt::OtherFocusReason;
    QPointer<QWidget> m_parked;
    Qt::FocusReason m_parkedReason = Qt::OtherFocusReason;
};

QPointer<Contract> &installed()
{
    static QPointer<Contract> contract;
    return contract;
}

} // namespace

void installContract(QApplication &app)
{
    if (installed())
        return;
    auto *contract = new Contract(&app);
    app.installEventFilter(contract);
    installed() = contract;
}

QWidget *focusRing()
{
    Contract *contract = installed();
    return contract && contract->ring() && contract->ring()->isVisible() ? contract->ring() : nullptr;
}

bool hasUnsavedInput(QDialog *dialog)
{
    const QVariant clean = dialog->property(kCleanState);
    return clean.isValid() && clean.toStringList() != fieldState(dialog);
}

} // namespace velto::keyboard
