/*
 * Three classes divide the work between data, cells and window. The model copies catalogue entries
 * into rows and keeps the ticked keys apart from them, the delegate draws the cells and reports a
 * wish to adopt by row number, and the dialog holds the provider that adoption goes through. A row
 * number means something only for the rows now shown, while a key names the entry itself.
 */
#pragma once

// The master subject catalogue: the national list the server keeps, loaded
// when the dialog opens, searched, adopted one at a time or in bulk.

#include <QAbstractTableModel>
#include <QDialog>
#include <QSet>
#include <QStyledItemDelegate>

class QLabel;
class QLineEdit;
class QTableView;

namespace velto {

class StateArea;
class AcademicProvider;
class BusyButton;
struct MasterSubject;

class MasterCatalogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Pick, Subject, Action, ColumnCount };
    static constexpr int AdoptedRole = Qt::UserRole + 1;
    static constexpr int CategoryRole = Qt::UserRole + 2;
    static constexpr int CodeRole = Qt::UserRole + 3;

    explicit MasterCatalogModel(AcademicProvider &academic, QObject *parent = nullptr);

    // Recomputes the items shown for the search text and the school's codes.
    void refresh(const QString &search);
    // Keys in the order they were ticked.
    const QList<qint64> &selection() const { return m_selection; }
    // Turns the row number that adoptRequested carries into the key that adoptSingle takes.
    qint64 keyAt(int row) const;
    bool isAdoptedAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

Q_SIGNALS:
    void selectionChanged();

private:
    struct Row
    {
        qint64 key = 0;
        QString code;
        QString name;
        QString category;
        bool adopted = false;
    };
    // Held by reference and not owned, so the provider must outlive the model.
    AcademicProvider &m_academic;
    QList<Row> m_rows;
    // Holds keys and not row numbers, so a tick stays tied to its entry when a new search text
    // changes which rows are shown.
    QList<qint64> m_selection;
};

class MasterCatalogDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Static and worked out from the cell rectangle alone, so drawing and hit testing can share
    // one geometry.
    static QRect adoptButtonRect(const QRect &cell);

Q_SIGNALS:
    void adoptRequested(int row);
};

class MasterCatalogDialog : public QDialog
{
    Q_OBJECT
public:
    MasterCatalogDialog(AcademicProvider &academic, QWidget *parent = nullptr);

private:
    void redraw();
    void adoptSingle(qint64 key);
    void adoptSelected();

    AcademicProvider &m_academic;
    QLineEdit *m_search = nullptr;
    StateArea *m_state = nullptr;
    QTableView *m_table = nullptr;
    MasterCatalogModel *m_model = nullptr;
    QLabel *m_total = nullptr;
    BusyButton *m_bulk = nullptr;
    QLabel *m_error = nullptr;
    bool m_submitting = false;
};

} // namespace velto
