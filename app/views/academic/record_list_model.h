#pragma once

// A list of records as an item model: the rows are replaced whole (a reset),
// views ask for a row's record. The data each view shows is the subclass's.

#include <QAbstractListModel>
#include <QList>

namespace velto {

template<typename Record>
class RecordListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRecords(const QList<Record> &records)
    {
        beginResetModel();
        m_rows = records;
        endResetModel();
    }

    const Record *recordAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

protected:
    QList<Record> m_rows;
};

} // namespace velto
