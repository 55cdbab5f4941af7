#pragma once

// The student register's current page as a table, and the delegate that
// draws the avatar and name, the class chip, the gender mark, the status
// pill and the three row actions.

#include "models/student_model.h"
#include "widgets/record_rows_model.h"
#include "widgets/row_actions.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStyledItemDelegate>

#include <optional>

namespace velto {

class StudentProvider;

class StudentTableModel : public RecordRowsModel<QAbstractTableModel, StudentModel>
{
    Q_OBJECT
public:
    enum Column { No, Student, Numbers, Class, Gender, Status, Actions, ColumnCount };
    // The second line of a two-line cell (e-mail, NISN).
    static constexpr int SecondLineRole = Qt::UserRole + 1;
    static constexpr int InitialsRole = Qt::UserRole + 2;

    explicit StudentTableModel(StudentProvider &students, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Follows the holder: a reset when the rows changed, a repaint when
    // only their cells did, else nothing.
    void refresh();

private:
    StudentProvider &m_students;
    int m_page = 1;
};

enum class StudentAction { Detail, Edit, Delete };

class StudentTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit StudentTableDelegate(QObject *parent = nullptr);
    // In StudentAction order.
    static const QList<RowAction> &actions();
    RowActions *rowActions() const { return m_actions; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static QRect actionRect(const QRect &cell, StudentAction action);

Q_SIGNALS:
    void triggered(velto::StudentAction action, int row);

private:
    void paintStudent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintTwoLines(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // The fonts of a cell, made once for the table's font: a font made anew
    // for every cell looks its glyph engine up again.
    struct CellFonts
    {
        QFont base, bold, caption, mark;
    };
    const CellFonts &fontsFor(const QFont &base) const;

    RowActions *m_actions;
    mutable std::optional<CellFonts> m_fonts;
};

} // namespace velto
