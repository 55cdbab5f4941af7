// The home tab's school years and their semesters.

#include "views/home/tab_beranda_view.h"
#include "views/home/year_dialogs.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "views/academic/academic_section_parts.h"
#include "widgets/chip.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/switch.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// A date as formatted by the server, else as stored, else "-".
QString shownDate(const std::optional<QString> &formatted, const std::optional<QString> &stored)
{
    // An empty string counts as missing, just as an unset optional does. So a formatted "" with a
    // stored date shows the stored text as it is, and two missing values show "-", which keeps a
    // line such as "- s/d -" readable.
    if (formatted && !formatted->isEmpty())
        return *formatted;
    if (stored && !stored->isEmpty())
        return *stored;
    return QStringLiteral("-");
}

// The caller connects the click, because the year card and the semester row open different
// dialogs. The object name tells the two kinds of button apart.
QToolButton *editButton(const QString &tip, const QString &name, QWidget *parent)
{
    auto *edit = new QToolButton(parent);
    edit->setObjectName(name);
    edit->setIcon(icons::tinted(icons::standard(QStyle::SP_FileDialogContentsView), theme::palette().primary));
    edit->setToolTip(tip);
    // The button shows only an icon, so without this name a screen reader would have no text for
    // it.
    edit->setAccessibleName(tip);
    edit->setAutoRaise(true);
    return edit;
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    QLabel *label = labels::plain(text, parent);
    theme::setStrong(label);
    return label;
}

} // namespace

// Builds the part that stays: the heading, the add button, the count label and an empty list
// layout. It must run before redrawYears(), which uses m_yearCount and m_yearList without a null
// check and fills them both.
QWidget *TabBerandaView::_buildSchoolYearCycleSection(QWidget *parent)
{
    auto *section = new QFrame(parent);
    section->setObjectName(QStringLiteral("schoolYearSection"));
    theme::setRole(section, theme::Role::card);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *mark = new QLabel(section);
    mark->setPixmap(icons::tinted(icons::standard(QStyle::SP_FileDialogInfoView), theme::palette().primary).pixmap(26, 26));
    head->addWidget(mark);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = boldLabel(QStringLiteral("Kelola Tahun Ajaran & Semester"), section);
    theme::setRole(title, theme::Role::cardTitle);
    titles->addWidget(title);
    m_yearCount = form_fields::helperLabel(QString(), section);
    m_yearCount->setObjectName(QStringLiteral("yearCountLabel"));
    titles->addWidget(m_yearCount);
    // The stretch gives the titles all the spare width, which keeps the add button at the right
    // edge.
    head->addLayout(titles, 1);
    auto *add = new QPushButton(icons::tinted(icons::standard(QStyle::SP_FileDialogNewFolder), Qt::white), QStringLiteral("Tambah"),
                                section);
    add->setObjectName(QStringLiteral("addYearButton"));
    add->setAccessibleName(QStringLiteral("Tambah Tahun Ajaran"));
    theme::setRole(add, theme::Role::primary);
    connect(add, &QPushButton::clicked, this, [this] { _showYearDialog(); });
    head->addWidget(add, 0, Qt::AlignVCenter);
    column->addLayout(head);

    // This layout holds nothing but the year cards or the one box that replaces them, so
    // redrawYears() can empty it completely without touching the heading. Widgets added to it
    // become children of the section.
    m_yearList = new QVBoxLayout;
    m_yearList->setSpacing(10);
    column->addLayout(m_yearList);
    return section;
}

// Throws the whole list away and builds it anew from the provider, so it can run any number of
// times. Nothing on a card is updated in place: a changed flag, name or date shows only after this
// has run again.
void TabBerandaView::redrawYears()
{
    const QList<AcademicYearModel> &years = m_academic.academicYears();
    // Until the years are read, none is not yet known to be none.
    const bool reading = years.isEmpty() && m_academic.isLoading();
    // Three years give "3 Tahun Ajaran Terdaftar". If years are already there while the provider
    // loads again, reading is false, so the count and the cards stay instead of giving way to the
    // loading text.
    m_yearCount->setText(reading ? QStringLiteral("Memuat tahun ajaran...")
                                 : QString::number(years.size()) + QStringLiteral(" Tahun Ajaran Terdaftar"));
    // takeAt() shortens the layout, so index 0 is the next item each time and the loop ends when
    // none is left.
    while (m_yearList->count() > 0) {
        QLayoutItem *item = m_yearList->takeAt(0);
        if (QWidget *old = item->widget()) {
            // deleteLater() only acts once control is back in the event loop. Until then the old
            // card is still a child of the section and, unless hidden, would be painted along with
            // the new ones.
            old->hide();
            old->deleteLater(); // a switch of it may be the sender
        }
        // takeAt() hands the item over to the caller. Deleting it frees only the layout's wrapper,
        // not the widget, which is why the widget is disposed of separately above.
        delete item;
    }
    // Cards are made apart and added, as the letter rows are.
    if (years.isEmpty()) {
        // Made without a parent; addWidget() below gives it to the section, which then owns it.
        auto *empty = new QFrame;
        empty->setObjectName(reading ? QStringLiteral("yearsLoadingBox") : QStringLiteral("noYearsBox"));
        theme::setRole(empty, theme::Role::box);
        auto *inner = new QVBoxLayout(empty);
        auto *text = form_fields::helperLabel(
            reading ? QStringLiteral("Memuat data tahun ajaran...")
                    : QStringLiteral("Belum ada tahun ajaran. Klik tombol Tambah untuk membuat tahun ajaran pertama."),
            empty);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        inner->addWidget(text);
        m_yearList->addWidget(empty);
        return;
    }
    for (const AcademicYearModel &year : years)
        m_yearList->addWidget(_buildYearCard(year, nullptr));
}

// Builds one year's card. Every card has the title, period line, edit button and switch, while the
// semester box is added only for the current year. The handlers keep copies, since the year is a
// reference into the provider's list and may be gone by the time of a click.
QWidget *TabBerandaView::_buildYearCard(const AcademicYearModel &year, QWidget *parent)
{
    const auto &pal = theme::palette();
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("yearCard"));
    // All cards share one object name, so this property is what tells them apart.
    card->setProperty("yearName", year.name);
    theme::setRole(card, theme::Role::card);
    if (year.isCurrent)
        theme::setTone(card, theme::Tone::success);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *icon = new QLabel(card);
    icon->setPixmap(icons::tinted(icons::standard(QStyle::SP_FileDialogInfoView), year.isCurrent ? pal.success : pal.grey)
                        .pixmap(24, 24));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = boldLabel(QStringLiteral("Tahun Ajaran ") + year.name, card);
    title->setObjectName(QStringLiteral("yearTitle"));
    titleRow->addWidget(title);
    if (year.isCurrent) {
        auto *badge = new Pill(QStringLiteral("AKTIF"), pal.success, card);
        badge->setObjectName(QStringLiteral("activeYearBadge"));
        titleRow->addWidget(badge);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    // A year without dates but with two semesters reads "Periode: - s/d - • 2 Semester".
    auto *period = form_fields::helperLabel(QStringLiteral("Periode: ") + shownDate(year.startDateFormatted, year.startDate)
                                            + QStringLiteral(" s/d ") + shownDate(year.endDateFormatted, year.endDate)
                                            + QStringLiteral(" • ") + QString::number(year.periods.size())
                                            + QStringLiteral(" Semester"),
                                            card);
    period->setObjectName(QStringLiteral("yearPeriodLine"));
    // Left to itself a QLabel guesses the format, and a date text that looks like markup would be
    // rendered as such.
    period->setTextFormat(Qt::PlainText);
    texts->addWidget(period);
    row->addLayout(texts, 1);
    QToolButton *edit = editButton(QStringLiteral("Edit Tahun Ajaran"), QStringLiteral("editYearButton"), card);
    connect(edit, &QToolButton::clicked, this, [this, year] { _showYearDialog(year); });
    row->addWidget(edit);
    auto *active = new Switch(QString(), card);
    active->setObjectName(QStringLiteral("yearSwitch"));
    active->setAccessibleName(QStringLiteral("Tahun Ajaran Aktif ") + year.name);
    active->setChecked(year.isCurrent);
    const std::optional<qint64> localId = year.id;
    const bool stored = year.isCurrent;
    // The parameter on keeps what the user chose even after the switch is set back. Clicking the
    // current year's switch gives on = false: it returns to on and nothing is sent. Clicking
    // another year's gives on = true: it returns to off, the request goes out, and the switch
    // shows on only when a redraw finds isCurrent set. A year without an id sends nothing.
    connect(active, &Switch::clicked, this, [this, active, localId, stored](bool on) {
        // The switch shows the stored flag; only turning one on acts.
        active->setChecked(stored);
        if (on && localId)
            section_parts::reportFailure(this, m_academic.toggleAcademicYearStatusOutcome(*localId),
                          QStringLiteral("mengaktifkan tahun ajaran"));
    });
    row->addWidget(active);
    column->addLayout(row);

    // Other years end here, so their semesters appear only as the number in the period line.
    if (!year.isCurrent)
        return card;

    auto *semesters = new QFrame(card);
    semesters->setObjectName(QStringLiteral("semesterBox"));
    theme::setRole(semesters, theme::Role::box);
    auto *box = new QVBoxLayout(semesters);
    box->setContentsMargins(12, 8, 12, 8);
    box->setSpacing(6);
    auto *boxHead = new QHBoxLayout;
    boxHead->addWidget(boldLabel(QStringLiteral("Daftar Semester (school_year_periods):"), semesters));
    boxHead->addStretch(1);
    // Zero or one semester gives the first text, two or more the second.
    auto *room = form_fields::helperLabel(year.periods.size() < 2 ? QStringLiteral("+ Tambah Semester")
                                                                  : QStringLiteral("Lengkap (Maks. 2 Semester)"),
                                             semesters);
    room->setObjectName(QStringLiteral("semesterRoomLabel"));
    room->setWordWrap(false);
    boxHead->addWidget(room);
    box->addLayout(boxHead);
    // With no semesters the loop below adds no rows, and this note keeps the box from being blank.
    if (year.periods.isEmpty()) {
        auto *none = form_fields::helperLabel(QStringLiteral("Belum ada periode semester untuk tahun ajaran ini."), semesters);
        none->setObjectName(QStringLiteral("noSemestersLabel"));
        box->addWidget(none);
    }
    for (const AcademicYearPeriodModel &p : year.periods)
        box->addWidget(_buildPeriodRow(year, p, semesters));
    column->addWidget(semesters);
    return card;
}

// Builds one semester's row for the current year's card. The year is needed only for its id, which
// both the status button and the edit dialog take along with the semester.
QWidget *TabBerandaView::_buildPeriodRow(const AcademicYearModel &year, const AcademicYearPeriodModel &period,
                                         QWidget *parent)
{
    const auto &pal = theme::palette();
    auto *entry = new QWidget(parent);
    entry->setObjectName(QStringLiteral("semesterRow"));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    // A semester numbered 1 with an empty name becomes "Semester 1". The same name is used for the
    // title and for the status button's accessible name and tip.
    const QString name = period.periodName.isEmpty() ? QStringLiteral("Semester ") + QString::number(period.semester)
                                                     : period.periodName;
    auto *status = new QToolButton(entry);
    status->setObjectName(QStringLiteral("semesterStatusButton"));
    status->setText(period.isActive ? QStringLiteral("✔") : QStringLiteral("○"));
    status->setAutoRaise(true);
    status->setAccessibleName(QStringLiteral("Aktifkan ") + name);
    status->setToolTip(status->accessibleName());
    theme::setTone(status, period.isActive ? theme::Tone::success : theme::Tone::muted);
    // Copied out for the handler, which runs long after both reference parameters have ended.
    const std::optional<qint64> yearId = year.id;
    const std::optional<qint64> periodId = period.id;
    connect(status, &QToolButton::clicked, this, [this, yearId, periodId] {
        // Activation needs both ids; if either is unset the click does nothing. The mark is not
        // changed here, so it follows the stored flag at the next redraw.
        if (yearId && periodId)
            section_parts::reportFailure(this, m_academic.togglePeriodStatusOutcome(*yearId, *periodId),
                          QStringLiteral("mengaktifkan semester"));
    });
    row->addWidget(status);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = boldLabel(name, entry);
    title->setObjectName(QStringLiteral("semesterName"));
    texts->addWidget(title);
    auto *dates = form_fields::helperLabel(shownDate(period.startDateFormatted, period.startDate) + QStringLiteral(" s/d ")
                                           + shownDate(period.endDateFormatted, period.endDate),
                                           entry);
    dates->setObjectName(QStringLiteral("semesterDates"));
    dates->setTextFormat(Qt::PlainText);
    texts->addWidget(dates);
    row->addLayout(texts, 1);
    auto *chip = new Pill(period.isActive ? QStringLiteral("Aktif") : QStringLiteral("Nonaktif"),
                          period.isActive ? pal.success : pal.grey, entry);
    chip->setObjectName(QStringLiteral("semesterChip"));
    row->addWidget(chip);
    QToolButton *edit = editButton(QStringLiteral("Edit Periode Semester"), QStringLiteral("editSemesterButton"), entry);
    // The dialog takes a plain number, so a year without an id is passed as 0.
    const qint64 dialogYearId = year.id.value_or(0);
    connect(edit, &QToolButton::clicked, this, [this, period, dialogYearId] { _showPeriodDialog(period, dialogYearId); });
    row->addWidget(edit);
    return entry;
}

// open() returns at once and starts no nested event loop, so the dialog must live on the heap;
// this view, as its parent, deletes it at the latest when the view itself goes. No result is read
// here.
void TabBerandaView::_showYearDialog(std::optional<AcademicYearModel> editYear)
{
    auto *dialog = new SchoolYearDialog(m_academic, std::move(editYear), this);
    dialog->open();
}

// Takes the semester by value and moves it on, so the dialog does not depend on the row it was
// opened from, which a redraw may delete meanwhile.
void TabBerandaView::_showPeriodDialog(AcademicYearPeriodModel period, qint64 yearId)
{
    auto *dialog = new SemesterDialog(m_academic, std::move(period), yearId, this);
    dialog->open();
}

} // namespace velto
