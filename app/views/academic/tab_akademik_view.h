#pragma once

// Tab 4, "AKADEMIK & KELAS": a top bar with the four section pills and a
// refresh button, and the section the academic holder names (classes when
// it names none), hidden behind a busy ring while the
// academic data reloads. Every visit starts the tab's loads again; a
// section is built at its first showing in a visit and kept until the tab
// is left.

#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QPushButton;
class QScrollArea;

namespace velto {

class AcademicProvider;
class AppScope;
class StateArea;
enum class AcademicSection;

class TabAkademikView : public QWidget
{
    Q_OBJECT
public:
    explicit TabAkademikView(AppScope &scope, QWidget *parent = nullptr);

    // The names of school days 1 (Senin) to 6 (Sabtu).
    static const QStringList &dayNames();

private:
    void refresh();
    void startVisitLoads();
    // The section's page, built at its first call (null while it is being built).
    QScrollArea *sectionArea(AcademicSection section);

    AppScope &m_scope;
    AcademicProvider &m_academic;
    QMap<AcademicSection, QPushButton *> m_pills;
    // Each pill's icon unselected and selected.
    QMap<AcademicSection, std::pair<QIcon, QIcon>> m_pillIcons;
    QMap<AcademicSection, QScrollArea *> m_sections;
    // Each builds its section inside the given page.
    QMap<AcademicSection, std::function<QWidget *(QWidget *)>> m_sectionBuilders;
    bool m_buildingSection = false;
    // The sections in the order they were built: their places in the body.
    QList<AcademicSection> m_built;
    StateArea *m_body = nullptr;
    bool m_wasLoading = false;
};

} // namespace velto
