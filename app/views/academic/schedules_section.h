#pragma once

// The schedules section of the academic tab: its header with the add button
// of the chosen sub-tab, the three sub-tabs, and the timetable board of one
// school day filtered by category, class and semester.

#include "views/academic/timetable_board.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;

namespace velto {

class StateArea;
class AcademicProvider;
class LessonCardDelegate;
class LessonCardsModel;
class ScheduleCategoriesView;
class SchedulePeriodsView;
struct ScheduleModel;

class SchedulesSection : public QWidget
{
    Q_OBJECT
public:
    explicit SchedulesSection(AcademicProvider &academic, QWidget *parent = nullptr);

    void refresh();
    void showScheduleDialog(const std::optional<ScheduleModel> &editItem);
    void confirmDeleteSchedule(const ScheduleModel &lesson);

    // View state for the visit.
    QString scheduleSubTab = QStringLiteral("schedules");
    std::optional<qint64> boardCategoryId;
    std::optional<qint64> boardClassId;
    std::optional<int> boardSemester;
    int boardDay = 1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QWidget *buildBoard();
    void refreshBoard();
    void layoutCards();
    timetable_board::Filter filter() const;

    AcademicProvider &m_academic;
    bool m_categoryChosen = false;
    QPushButton *m_add = nullptr;
    QList<QPushButton *> m_subTabs;
    StateArea *m_views = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_class = nullptr;
    QComboBox *m_semester = nullptr;
    QList<QPushButton *> m_days;
    StateArea *m_boardBody = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    QListView *m_cards = nullptr;
    LessonCardsModel *m_model = nullptr;
    LessonCardDelegate *m_cardDelegate = nullptr;
    ScheduleCategoriesView *m_categoriesView = nullptr;
    SchedulePeriodsView *m_periodsView = nullptr;
};

} // namespace velto
