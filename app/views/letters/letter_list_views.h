#pragma once

// How the letters tab draws its lists: compact rows with a radio mark (left
// panel), tiles with an apply button (catalogue), and a list view that grows
// with its rows so it sits inside a scrolling panel.

#include <QListView>
#include <QStyledItemDelegate>

namespace velto {

// Category rows as small headers; other rows a radio mark and up to two
// lines of the name.
class LetterRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Category rows with a count badge; template rows as tiles with a
// "Sedang Aktif" or "Terapkan" button at the right.
class TemplateTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where a tile in `cell` draws its "Terapkan" / "Sedang Aktif" button.
    static QRect buttonRect(const QRect &cell, const QFont &font, bool active);
};

// A list without its own scroll bar: as tall as its rows.
class GrowingListView : public QListView
{
    Q_OBJECT
public:
    explicit GrowingListView(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel *model) override;

Q_SIGNALS:
    // A row was chosen by click, Enter or Space.
    void rowActivated(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace velto
