#pragma once

// The student attendance sheet as a table (number, name with NISN, NIS, the
// four status circles, notes) and the delegate that draws the circles and
// the notes field. The model reads the holder's rows; marks and notes go
// straight back to the holder.

#include "widgets/record_rows_model.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>

class QTableView;

namespace velto {

class AttendanceProvider;

namespace attendance_status {
// "Hadir", "Sakit", "Izin", "Alpa", in the order of the circles.
const QStringList &all();
QString letter(const QString &status);
// The status's colour and its light tint, from the theme.
QColor colour(const QString &status);
QColor tint(const QString &status);
// The status a key gives a row now holding `current`: its letter, or Space
// for the next one in the order of the circles; empty for any other key.
QString forKey(int key, const QString &current);
// Tells a screen reader the status cell of `row` now reads otherwise.
void announce(QTableView *sheet, int row);
} // namespace attendance_status

class AttendanceSheetModel : public RecordRowsModel<QAbstractTableModel, qint64>
{
    Q_OBJECT
public:
    enum Column { No, Name, Nis, Status, Notes, ColumnCount };
    static constexpr int NisnRole = Qt::UserRole + 1;
    static constexpr int StatusRole = Qt::UserRole + 2;

    explicit AttendanceSheetModel(AttendanceProvider &attendance, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Notes: every change goes to the holder.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Follows the holder: a reset when other students are listed, else the
    // changed marks only, so an open notes field and the scroll survive.
    void refresh();

private:
    AttendanceProvider &m_attendance;
};

class AttendanceSheetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int circleSize = 28;
    static constexpr int circleGap = 8;
    // Where the circle of the status (0..3) sits in a status cell.
    static QRect circleRect(const QRect &cell, int which);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

Q_SIGNALS:
    void statusPicked(int row, const QString &status);
};

} // namespace velto
