#pragma once

// Today's staff attendance as a list of cards (status icon, name, times or
// NIP, method, status badge, the menu button) and the delegate that draws
// them. The model reads AttendanceProvider's rows.

#include "widgets/record_rows_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>

namespace velto {

class AttendanceProvider;

namespace staff_status {
// Text and icon colour, and the background, by the lower-cased status.
QColor colour(const QString &status);
QColor tint(const QString &status);
} // namespace staff_status

class StaffAttendanceListModel : public RecordRowsModel<QAbstractListModel, qint64>
{
    Q_OBJECT
public:
    enum Role { StatusRole = Qt::UserRole + 1, DetailRole, MethodRole };

    explicit StaffAttendanceListModel(AttendanceProvider &attendance, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    // A reset when other staff are listed, else the changed texts.
    void refresh();

    // "2026-12-14 • Masuk: 07:05:00 | Pulang: -", or the date and NIP while not recorded.
    static QString detailLine(const QString &date, const QString &nip, const QString &timeIn,
                              const QString &timeOut, const QString &status);
    // "Metode: 1-Klik Admin • NIP: 1980…" (no NIP part while not recorded or without NIP).
    static QString methodLine(const QString &method, const QString &nip, const QString &status);

private:
    AttendanceProvider &m_attendance;
};

class StaffAttendanceDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int cardHeight = 84;
    // Where the menu button of a card sits.
    static QRect menuRect(const QRect &card);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    // The menu button of a row was pressed; `at` is its lower left corner, global.
    void menuRequested(int row, QPoint at);
};

} // namespace velto
