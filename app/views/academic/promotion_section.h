#pragma once

// The promotion section of the academic tab: source and target year and
// class, the worklist with a decision per student, and the promotion itself.
// Its choices live as long as the widget (one visit of the tab).

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace velto {

class StateArea;
class AcademicProvider;
class PromotionWorklistModel;
struct ClassModel;

class PromotionSection : public QWidget
{
    Q_OBJECT
public:
    explicit PromotionSection(AcademicProvider &academic, QWidget *parent = nullptr);

    // Redraws from the holder in place (pickers keep focus, table keeps scroll).
    void refresh();

    std::optional<qint64> promotionSourceYearId;
    std::optional<qint64> promotionSourceClassId;
    std::optional<qint64> promotionTargetYearId;
    std::optional<qint64> promotionDefaultTargetClassId;

private:
    void buildUi();
    void confirmExecutePromotion();
    QList<ClassModel> sourceClassChoices() const;
    QList<ClassModel> targetClassChoices() const;
    QString sourceClassName() const;
    void reloadContext();

    AcademicProvider &m_academic;
    QComboBox *m_sourceYear = nullptr;
    QComboBox *m_sourceClass = nullptr;
    QComboBox *m_targetYear = nullptr;
    QComboBox *m_defaultTarget = nullptr;
    StateArea *m_body = nullptr;
    QLabel *m_worklistTitle = nullptr;
    QLabel *m_count = nullptr;
    StateArea *m_listState = nullptr;
    QTableView *m_table = nullptr;
    PromotionWorklistModel *m_model = nullptr;
    QPushButton *m_execute = nullptr;
};

} // namespace velto
