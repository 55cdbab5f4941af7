#pragma once

// An item model whose rows are records (or their keys) that a holder hands
// over again after each change. When the new rows are the same records in
// the same order only the cells are repainted, so a view keeps its
// selection, current cell and scroll; anything else resets the model. What
// "the same record" means is the model's own (an id, an id and a page, ...).

#include <QAbstractItemModel>
#include <QList>

#include <functional>
#include <utility>

namespace velto {

struct RowRefresh
{
    // Resets even for the same records when `sameView` is false (another
    // page, say); `onReset` sets the state that changes with the rows,
    // inside the reset.
    RowRefresh &resetUnless(bool sameView, std::function<void()> onReset = {})
    {
        this->sameView = sameView;
        this->onReset = std::move(onReset);
        return *this;
    }
    // The cells an in-place refresh repaints (all by default).
    RowRefresh &columns(int first, int last)
    {
        firstColumn = first;
        lastColumn = last;
        return *this;
    }
    RowRefresh &withRoles(QList<int> changedRoles)
    {
        roles = std::move(changedRoles);
        return *this;
    }

    bool sameView = true;
    std::function<void()> onReset;
    int firstColumn = 0;
    int lastColumn = -1; // the last column
    QList<int> roles;
};

template<typename Base, typename Row>
class RecordRowsModel : public Base
{
public:
    using Base::Base;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    // The record shown in `row`; none outside the rows.
    const Row *recordAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }

protected:
    template<typename SameRecord>
    void replaceRows(const QList<Row> &fresh, SameRecord sameRecord, const RowRefresh &how = {})
    {
        bool same = how.sameView && fresh.size() == m_rows.size();
        for (qsizetype i = 0; same && i < fresh.size(); ++i)
            same = sameRecord(m_rows.at(i), fresh.at(i));
        if (!same) {
            this->beginResetModel();
            m_rows = fresh;
            if (how.onReset)
                how.onReset();
            this->endResetModel();
            return;
        }
        m_rows = fresh;
        if (m_rows.isEmpty())
            return;
        // A list model hides columnCount(); the item model's is public.
        const QAbstractItemModel &model = *this;
        const int last = how.lastColumn < 0 ? model.columnCount() - 1 : how.lastColumn;
        Q_EMIT this->dataChanged(this->index(0, how.firstColumn), this->index(int(m_rows.size()) - 1, last), how.roles);
    }

    QList<Row> m_rows;
};

} // namespace velto
