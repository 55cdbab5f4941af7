/*
 * Picks the lessons the board shows for one day and the category it opens on. A lesson is dropped
 * at the first filter it fails, and an unset category, class or semester filter lets every lesson
 * through. Category and class ids are matched through the record lists.
 */
#include "views/academic/timetable_board.h"

#include <algorithm>

namespace velto::timetable_board {

namespace {

template<typename Record>
bool sameRecord(const QList<Record> &records, qint64 filterId, const std::optional<qint64> &lessonId)
{
    // Must come first: below, a record without a server id would otherwise equal a lesson without
    // an id.
    if (!lessonId)
        return false;
    if (*lessonId == filterId)
        return true;
    for (const Record &r : records) {
        // For a record with local id 3 and server id 41, filter 41 finds a lesson that stores 3,
        // and the reverse.
        const bool isFilter = r.serverId == filterId || r.id == filterId;
        if (isFilter && (r.serverId == lessonId || r.id == lessonId))
            return true;
    }
    return false;
}

} // namespace

qint64 offeredId(const ScheduleCategoryModel &category)
{
    // Gives 0 when the record has neither id.
    return category.serverId.value_or(category.id.value_or(0));
}

qint64 offeredId(const ClassModel &schoolClass)
{
    return schoolClass.serverId.value_or(schoolClass.id.value_or(0));
}

std::optional<qint64> defaultCategoryId(const QList<ScheduleCategoryModel> &categories)
{
    if (categories.isEmpty())
        return std::nullopt;
    for (const ScheduleCategoryModel &c : categories)
        if (c.isActive)
            return offeredId(c);
    return offeredId(categories.first());
}

QList<ScheduleModel> lessonsShown(const QList<ScheduleModel> &lessons, const QList<ScheduleCategoryModel> &categories,
                                  const QList<ClassModel> &classes, const Filter &filter)
{
    QList<ScheduleModel> out;
    for (const ScheduleModel &l : lessons) {
        if (l.dayOfWeek != filter.day)
            continue;
        if (filter.categoryId && !sameRecord(categories, *filter.categoryId, l.scheduleCategoryId))
            continue;
        if (filter.classId && !sameRecord(classes, *filter.classId, l.classId))
            continue;
        if (filter.semester && *filter.semester != l.semester)
            continue;
        out.append(l);
    }
    // Times compare as text; lessons at the same time keep the list's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScheduleModel &a, const ScheduleModel &b) { return a.startTime < b.startTime; });
    return out;
}

} // namespace velto::timetable_board
