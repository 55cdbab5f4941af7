/*
 * Checks how a RecordRowsModel takes a fresh list of records: either it refreshes in place with
 * one dataChanged, or it resets the whole model. A small table model and a small list model hand
 * their lists to replaceRows together with a comparison by id. Where records are involved, the
 * model is filled first and the signal spies are attached afterwards, so they count only what the
 * second list causes.
 */
#include <gtest/gtest.h>

#include "widgets/record_rows_model.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QSignalSpy>
#include <QTableView>

using velto::RecordRowsModel;
using velto::RowRefresh;

namespace {

struct Row
{
    int id = 0;
    QString name;
};

// Only the id decides, so a record whose name was edited is still the same record and gets
// refreshed in place.
bool sameId(const Row &a, const Row &b)
{
    return a.id == b.id;
}

class RowsTable : public RecordRowsModel<QAbstractTableModel, Row>
{
public:
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const Row *row = recordAt(index.row());
        // recordAt gives null for a row past the end, so the row is tested before it is read.
        // Columns 1 and 2 both show the name.
        if (role != Qt::DisplayRole || !row)
            return {};
        return index.column() == 0 ? QVariant(row->id) : QVariant(row->name);
    }
    void set(const QList<Row> &fresh, const RowRefresh &how = {}) { replaceRows(fresh, sameId, how); }
};

class RowsList : public RecordRowsModel<QAbstractListModel, Row>
{
public:
    QVariant data(const QModelIndex &, int) const override { return {}; }
    void set(const QList<Row> &fresh) { replaceRows(fresh, sameId); }
};

const QList<Row> kTwo{{1, QStringLiteral("Ani")}, {2, QStringLiteral("Budi")}};

TEST(RecordRowsModel, ResetsOnlyWhenTheRecordsOrTheViewDiffer)
{
    struct Case
    {
        const char *what;
        QList<Row> fresh;
        bool sameView;
        bool reset;
    };
    // Order counts as well as identity: ids 2, 1 against the kept 1, 2 already differ at the first
    // row and reset. The last case keeps the very same records, and only its false sameView forces
    // the reset.
    const Case cases[] = {
        {"same records, new names", {{1, QStringLiteral("Ani S.")}, {2, QStringLiteral("Budi")}}, true, false},
        {"another record", {{1, QStringLiteral("Ani")}, {3, QStringLiteral("Budi")}}, true, true},
        {"same records, other order", {{2, QStringLiteral("Budi")}, {1, QStringLiteral("Ani")}}, true, true},
        {"one record fewer", {{1, QStringLiteral("Ani")}}, true, true},
        {"one record more", {{1, QStringLiteral("Ani")}, {2, QStringLiteral("Budi")}, {3, QStringLiteral("Cici")}}, true, true},
        {"same records on another page", kTwo, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RowsTable model;
        model.set(kTwo);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        bool resetRan = false;
        // The callback must run when the model resets and stay silent on a refresh in place, so
        // resetRan is compared with the same flag as the reset count.
        model.set(c.fresh, RowRefresh().resetUnless(c.sameView, [&] { resetRan = true; }));
        EXPECT_EQ(resets.count(), c.reset ? 1 : 0);
        EXPECT_EQ(resetRan, c.reset);
        EXPECT_EQ(changes.count(), c.reset ? 0 : 1);
        ASSERT_EQ(model.rowCount(), c.fresh.size());
        EXPECT_EQ(model.index(0, 1).data().toString(), c.fresh.first().name);
        // The size is the first row number past the end: for two records, rows 0 and 1 exist and 2
        // gives null.
        EXPECT_EQ(model.recordAt(int(c.fresh.size())), nullptr);
    }
}

TEST(RecordRowsModel, AnInPlaceRefreshKeepsTheSelectionAndNamesItsCells)
{
    RowsTable model;
    model.set(kTwo);
    QTableView view;
    view.setModel(&model);
    view.selectRow(1);

    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.set({{1, QStringLiteral("Ani")}, {2, QStringLiteral("Budi Santoso")}},
              RowRefresh().columns(1, 2).withRoles({Qt::DisplayRole}));
    ASSERT_EQ(changes.count(), 1);
    // The range spans all rows although only the second name changed: columns(1, 2) over two rows
    // gives the corners (0, 1) and (1, 2).
    EXPECT_EQ(changes.at(0).at(0).toModelIndex(), model.index(0, 1));
    EXPECT_EQ(changes.at(0).at(1).toModelIndex(), model.index(1, 2));
    EXPECT_EQ(changes.at(0).at(2).value<QList<int>>(), QList<int>{Qt::DisplayRole});
    // A model reset would have cleared the view's selection. selectedRows() reports column 0 by
    // default, hence index (1, 0).
    EXPECT_EQ(view.selectionModel()->selectedRows(), QModelIndexList{model.index(1, 0)});

    // Same (no) records: nothing to repaint and no reset.
    RowsTable empty;
    QSignalSpy emptyChanges(&empty, &QAbstractItemModel::dataChanged);
    QSignalSpy emptyResets(&empty, &QAbstractItemModel::modelReset);
    empty.set({});
    EXPECT_EQ(emptyChanges.count() + emptyResets.count(), 0);
}

TEST(RecordRowsModel, AListModelRepaintsItsOneColumn)
{
    RowsList model;
    model.set(kTwo);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.set(kTwo);
    ASSERT_EQ(changes.count(), 1);
    // With no columns named, the range ends at the model's last column, which is column 0 for a
    // list.
    EXPECT_EQ(changes.at(0).at(1).toModelIndex(), model.index(1, 0));
}

} // namespace
