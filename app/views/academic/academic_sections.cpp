#include "views/academic/academic_sections.h"

#include <QWidget>

namespace velto::academic_sections {

namespace {

QWidget *placeholder(const char *name, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

} // namespace

QWidget *schedules(AppScope &, QWidget *parent)
{
    return placeholder("schedulesSection", parent);
}

QWidget *subjects(AppScope &, QWidget *parent)
{
    return placeholder("subjectsSection", parent);
}

QWidget *promotion(AppScope &, QWidget *parent)
{
    return placeholder("promotionSection", parent);
}

} // namespace velto::academic_sections
