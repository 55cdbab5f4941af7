/*
 * Keeps two sub-views in one stacked widget and holds the pills, the active index and the visible
 * page in step through setActiveSubTab(). Position carries the meaning: 0 is the register and 1
 * the attendance sheet, in the pills as in the stack. The sheet is added late, so the stack's page
 * count tells whether it exists yet.
 */
#include "views/students/tab_siswa_view.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "providers/app_scope.h"
#include "providers/attendance_provider.h"
#include "providers/student_provider.h"
#include "views/attendance/presensi_siswa_view.h"
#include "views/students/data_siswa_view.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

TabSiswaView::TabSiswaView(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("tabSiswaView"));
    theme::setPageGround(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 10, 16, 8);
    root->setSpacing(8);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    pills->addWidget(_buildSubTabButton(icons::standard(QStyle::SP_DirHomeIcon), 0, QStringLiteral("Data Peserta Didik")));
    pills->addWidget(_buildSubTabButton(icons::standard(QStyle::SP_DialogApplyButton), 1, QStringLiteral("Presensi Siswa")));
    pills->addStretch(1);
    root->addLayout(pills);

    m_body = new QStackedWidget(this);
    new DataSiswaView(scope, m_body); // joins the stack as its first page
    // The sheet is built when its pill is first chosen.
    root->addWidget(m_body, 1);
    // Comes after the pills and the first page are made, since it marks the one and selects the
    // other.
    setActiveSubTab(0);

    // Every visit reloads the register and the academic data; the sheet
    // loads when its sub-view is first shown.
    QPointer<TabSiswaView> self(this);
    // The zero timer puts the requests off until control is back in the event loop, after
    // construction has ended.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        detach(self->m_scope.get<StudentProvider>().fetchStudents(), "[TabSiswaView] fetchStudents");
        detach(self->m_scope.get<AcademicProvider>().loadAllAcademicData(), "[TabSiswaView] loadAllAcademicData");
        // Marks not sent yet get their chance at every visit, the sheet shown or not.
        if (self->m_body->count() < 2)
            detach(self->m_scope.get<AttendanceProvider>().sendPendingStudentMarks(),
                   "[TabSiswaView] sendPendingStudentMarks");
    });
}

// Appends to m_pills, so the calls must come in the order of `index`: setActiveSubTab() finds a
// pill by its position in that list.
QPushButton *TabSiswaView::_buildSubTabButton(const QIcon &icon, int index, const QString &label)
{
    auto *pill = new QPushButton(icon, label, this);
    pill->setObjectName(index == 0 ? QStringLiteral("dataSiswaPill") : QStringLiteral("presensiSiswaPill"));
    pill->setAccessibleName(label);
    pill->setCheckable(true);
    theme::setRole(pill, theme::Role::segment);
    theme::setTone(pill, theme::Tone::primary);
    connect(pill, &QPushButton::clicked, this, [this, index] { setActiveSubTab(index); });
    m_pills << pill;
    return pill;
}

void TabSiswaView::setActiveSubTab(int index)
{
    // An index other than 1 means the register, so 5 or -1 gives 0.
    m_activeSubTab = index == 1 ? 1 : 0;
    if (m_activeSubTab == 1 && m_body->count() < 2)
        m_body->addWidget(new PresensiSiswaView(m_scope, m_body));
    for (int i = 0; i < m_pills.size(); ++i) {
        // A click on the pill already active unchecks it; setting the state of each pill again
        // puts the mark back.
        m_pills[i]->setChecked(i == m_activeSubTab);
        theme::setSelected(m_pills[i], i == m_activeSubTab);
    }
    m_body->setCurrentIndex(m_activeSubTab);
}

QString TabSiswaView::_getInitials(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("??");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    if (words.size() == 1)
        return words.first().left(2).toUpper();
    // Further words are ignored: "alpha beta gamma" gives "AB". A lone "alpha" has left above with
    // "AL".
    return (words.at(0).left(1) + words.at(1).left(1)).toUpper();
}

} // namespace velto
