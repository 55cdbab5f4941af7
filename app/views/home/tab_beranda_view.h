#pragma once

// The home tab: the school's banner with its connection state and a manual
// synchronisation, the school years and semesters, the register counts,
// quick actions to the other tabs and the newest letters of the register
// page. It keeps no state: every announcement of one of its five holders
// redraws it.

#include "models/academic_model.h"

#include <QFrame>
#include <QStyle>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace velto {

class AcademicProvider;
class AppProvider;
class AppScope;
class BusyButton;
class EmployeeProvider;
class LetterProvider;
class StudentProvider;

// The separator between two letter rows: a 1-pixel light grey line.
QFrame *letterRowDivider(QWidget *parent = nullptr);

// A card that acts as one button: a click, Enter or Space anywhere on it.
class TapCard : public QFrame
{
    Q_OBJECT
public:
    explicit TapCard(QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class TabBerandaView : public QWidget
{
    Q_OBJECT
public:
    // `onNavigateToTab` selects the ribbon tab of an index.
    TabBerandaView(AppScope &scope, std::function<void(int)> onNavigateToTab, QWidget *parent = nullptr);

    const std::function<void(int)> onNavigateToTab;

private:
    void _showYearDialog(std::optional<AcademicYearModel> editYear = std::nullopt);
    void _showPeriodDialog(AcademicYearPeriodModel period, qint64 yearId);

    struct StatFigures {
        QLabel *value = nullptr;
        QLabel *detail = nullptr;
    };

    // Each builds its part inside `parent`.
    QWidget *_buildBanner(QWidget *parent);
    QWidget *_buildSchoolYearCycleSection(QWidget *parent);
    QWidget *_buildYearCard(const AcademicYearModel &year, QWidget *parent);
    QWidget *_buildPeriodRow(const AcademicYearModel &year, const AcademicYearPeriodModel &period, QWidget *parent);
    TapCard *_buildStatCard(QWidget *parent, const QString &title, const QString &name, StatFigures &figures,
                            QStyle::StandardPixmap icon, const QColor &accent, int tab);
    TapCard *_buildActionTile(QWidget *parent, const QString &title, const QString &subtitle, QStyle::StandardPixmap icon,
                              const QColor &accent, int tab);
    QWidget *_buildLettersBox(QWidget *parent);
    void redraw();
    void redrawYears();
    void redrawLetters();

    AppProvider &m_app;
    LetterProvider &m_letters;
    StudentProvider &m_students;
    EmployeeProvider &m_employees;
    AcademicProvider &m_academic;

    QLabel *m_schoolLine = nullptr;
    BusyButton *m_sync = nullptr;
    QLabel *m_yearCount = nullptr;
    QVBoxLayout *m_yearList = nullptr;
    QVBoxLayout *m_letterList = nullptr;
    StatFigures m_studentFigures;
    StatFigures m_staffFigures;
    StatFigures m_classFigures;
    StatFigures m_letterFigures;
};

} // namespace velto
