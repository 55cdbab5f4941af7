#pragma once

// What the timetable board shows: the lessons of one school day that pass
// the category, class and semester filters, in start-time order, and the
// category the board opens on.

#include "models/academic_model.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace velto::timetable_board {

struct Filter
{
    std::optional<qint64> categoryId;
    std::optional<qint64> classId;
    std::optional<int> semester;
    int day = 1;
};

// Server id, else local id: the value a category or class is offered under.
qint64 offeredId(const ScheduleCategoryModel &category);
qint64 offeredId(const ClassModel &schoolClass);

// The first active category, else the first one; none without categories.
std::optional<qint64> defaultCategoryId(const QList<ScheduleCategoryModel> &categories);

// A stored id refers to a record when it is its server id or its local id;
// the filter and the lesson may name the same record by different ids.
QList<ScheduleModel> lessonsShown(const QList<ScheduleModel> &lessons, const QList<ScheduleCategoryModel> &categories,
                                  const QList<ClassModel> &classes, const Filter &filter);

} // namespace velto::timetable_board
