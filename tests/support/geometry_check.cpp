/*
 * Walks a tree of shown widgets and collects one line of text per layout fault. layoutProblems
 * starts the recursive check, which tests each visible child against its parent's bounds and its
 * own text, descends into it, and afterwards compares the siblings held by the parent's layout.
 * sidewaysPages is a separate pass over scroll areas. Both read sizes as they stand, so the screen
 * must be shown and laid out first: hidden widgets are skipped and yield no entry.
 */
#include "support/geometry_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>

namespace velto::test {

namespace {

QString describe(const QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    return QStringLiteral("%1 '%2' \"%3\" %4,%5 %6x%7")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40))
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height());
}

// Layouts nest, so the search descends into sub-layouts. A widget placed by hand is found in none
// of them, which keeps it out of the overlap test.
bool inLayout(const QLayout *layout, const QWidget *w)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && inLayout(item->layout(), w))
            return true;
    }
    return false;
}

bool iconOnly(const QAbstractButton *button)
{
    auto *tool = qobject_cast<const QToolButton *>(button);
    return tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly;
}

// A viewport shows part of its content on purpose.
// A label that draws its text as QLabel does: subclasses that draw their
// own (an elided line, a pill) are left out of the width check.
bool isPlainLabel(const QLabel *label)
{
    // The exact class name is compared because qobject_cast would also accept the subclasses that
    // draw their own text.
    const QByteArray kind = label->metaObject()->className();
    return kind == "QLabel" || kind == "velto::MeasuredLabel";
}

bool isViewport(const QWidget *w)
{
    auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

void check(const QWidget *parent, QStringList &out)
{
    if (qobject_cast<const QAbstractItemView *>(parent))
        return; // cells and editors are the view's business
    QList<const QWidget *> laidOut;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<const QWidget *>(o);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        // Both rectangles are in the parent's coordinates: a child at x 90 and 20 wide in a parent
        // 100 wide reaches 110 and is reported.
        if (!isViewport(parent) && !parent->rect().contains(w->geometry()))
            out << QStringLiteral("cut by its parent: %1 in %2").arg(describe(w), describe(parent));
        if (inLayout(parent->layout(), w))
            laidOut << w;

        // Text that does not fit: a label or button squeezed below its own minimum.
        if (auto *label = qobject_cast<const QLabel *>(w); label && !label->text().isEmpty()) {
            // A wrapped label's height depends on its width, so it is asked for the height at its
            // present width; an unwrapped one has a fixed minimum.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->minimumSizeHint().height();
            if (needed > label->height() || (!label->wordWrap() && label->minimumSizeHint().width() > label->width()
                                             && isPlainLabel(label)))
                out << QStringLiteral("text cut: %1 needs %2").arg(describe(w)).arg(needed);
        } else if (auto *button = qobject_cast<const QAbstractButton *>(w); button && !button->text().isEmpty()
                                                                              && !iconOnly(button)) {
            const QSize hint = button->minimumSizeHint();
            if (hint.width() > button->width() || hint.height() > button->height())
                out << QStringLiteral("text cut: %1 needs %2x%3").arg(describe(w)).arg(hint.width()).arg(hint.height());
        }
        check(w, out);
    }
    // Each pair is compared once. Neighbours that only touch pass: two widgets 50 wide at x 0 and
    // x 50 share no pixel.
    for (int i = 0; i < laidOut.size(); ++i)
        for (int j = i + 1; j < laidOut.size(); ++j)
            if (laidOut[i]->geometry().intersects(laidOut[j]->geometry()))
                out << QStringLiteral("overlap: %1 and %2").arg(describe(laidOut[i]), describe(laidOut[j]));
}

} // namespace

QStringList layoutProblems(QWidget *root)
{
    QStringList out;
    check(root, out);
    return out;
}

QStringList sidewaysPages(QWidget *root)
{
    QStringList out;
    QList<QScrollArea *> areas = root->findChildren<QScrollArea *>();
    // findChildren returns descendants only, so a root that is itself a scroll area is added here.
    if (auto *self = qobject_cast<QScrollArea *>(root))
        areas.prepend(self);
    for (QScrollArea *area : areas) {
        if (!area->isVisible() || !area->widgetResizable() || !area->widget())
            continue;
        // Either sign is enough: a minimum width above the viewport's, such as 420 in 400, or a
        // horizontal scroll bar that has somewhere to go.
        const int needed = area->widget()->minimumSizeHint().width();
        if (needed > area->viewport()->width() || area->horizontalScrollBar()->maximum() > 0)
            out << QStringLiteral("scrolls sideways: %1 needs %2 px in %3 px")
                       .arg(describe(area->widget()))
                       .arg(needed)
                       .arg(area->viewport()->width());
    }
    return out;
}

} // namespace velto::test
