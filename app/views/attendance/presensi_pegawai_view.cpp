/*
 * Shows the staff attendance page and passes what the user does on it to AttendanceProvider. The
 * widgets are built once; after that `refresh` copies the provider's state into them whenever its
 * `changed` signal arrives, so a click or a typed letter travels to the provider first and comes
 * back as a redraw. Recording a status runs asynchronously and ends in a snackbar. `buildUi` has
 * to come before the first `refresh`, which uses the widget pointers without checking them.
 */
#include "views/attendance/presensi_pegawai_view.h"

#include "core/support/async.h"
#include "providers/app_scope.h"
#include "providers/attendance_provider.h"
#include "providers/employee_provider.h"
#include "views/attendance/staff_attendance_list.h"
#include "widgets/chip.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/snackbar_host.h"
#include "widgets/state_area.h"
#include "widgets/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

PresensiPegawaiView::PresensiPegawaiView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_attendance(scope.get<AttendanceProvider>())
{
    setObjectName(QStringLiteral("presensiPegawaiView"));
    buildUi();
    connect(&m_attendance, &AttendanceProvider::changed, this, &PresensiPegawaiView::refresh);
    // Staff added or changed (or the register reloaded by "Segarkan") show
    // in today's list and the own card at once.
    if (scope.isRegistered<EmployeeProvider>()) {
        EmployeeProvider &staff = scope.get<EmployeeProvider>();
        // A signal sent while the register is still loading is passed over; one that arrives when
        // loading is over starts the fetch. The captured reference holds for as long as the lambda
        // can run, because the connection ends with its sender.
        connect(&staff, &EmployeeProvider::changed, this, [this, &staff] {
            if (!staff.isLoading())
                detach(m_attendance.fetchEmployeeAttendances(), "[PresensiPegawaiView] fetchEmployeeAttendances");
        });
    }
    refresh();
    // Records that were not sent get their chance at each visit.
    QTimer::singleShot(0, this, [this] {
        // The zero timer brings this to the event loop, after the constructor has returned, and
        // drops it if the view is gone by then. Sending may outlast the view, hence the guarded
        // pointer for the snackbar's parent. A successful outcome stays silent here.
        QPointer<PresensiPegawaiView> view(this);
        QCoro::connect(m_attendance.sendPendingStaffMarks(), this, [view](const Outcome &sent) {
            if (view && !sent)
                showSnackbar(view, sent.message, SnackbarKind::Warning, 8000);
        });
    });
}

// The label doubles as the filter value: a click hands this very text to the provider, and
// `refresh` finds the chosen chip by comparing its text with the provider's filter. Rewording a
// chip therefore changes the value that is sent.
const QStringList &PresensiPegawaiView::filterChips()
{
    static const QStringList chips{QStringLiteral("Semua"),        QStringLiteral("Hadir"),
                                   QStringLiteral("Terlambat"),    QStringLiteral("Izin / Sakit"),
                                   QStringLiteral("Alpa"),         QStringLiteral("Belum Absen")};
    return chips;
}

// The second text of a pair is what `openMenu` passes to `record`, and it also ends the action's
// object name, as in "attendanceMarkHadir". The label can be reworded alone; the status can't.
// Izin and Sakit are two entries here although they share one filter chip.
QList<std::pair<QString, QString>> PresensiPegawaiView::menuEntries()
{
    return {{QStringLiteral("Tandai Hadir"), QStringLiteral("Hadir")},
            {QStringLiteral("Tandai Terlambat"), QStringLiteral("Terlambat")},
            {QStringLiteral("Tandai Izin"), QStringLiteral("Izin")},
            {QStringLiteral("Tandai Sakit"), QStringLiteral("Sakit")},
            {QStringLiteral("Tandai Alpa"), QStringLiteral("Alpa")}};
}

void PresensiPegawaiView::buildUi()
{
    const theme::Palette &pal = theme::palette();
    QWidget *page = form_fields::scrollingPage(this, QStringLiteral("presensiPegawaiContent"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);

    // The own check-in card.
    auto *self = new QFrame(page);
    self->setObjectName(QStringLiteral("attendanceSelfCard"));
    theme::setRole(self, theme::Role::card);
    theme::setTone(self, theme::Tone::violet);
    auto *selfRow = new QHBoxLayout(self);
    selfRow->setContentsMargins(16, 14, 16, 14);
    selfRow->setSpacing(14);
    auto *touch = new QLabel(self);
    touch->setPixmap(icons::tinted(icons::standard(QStyle::SP_DialogYesButton), pal.violet).pixmap(32, 32));
    selfRow->addWidget(touch, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Presensi Mandiri: Pegawai"), self);
    theme::setRole(title, theme::Role::cardTitle);
    titleRow->addWidget(title);
    titleRow->addWidget(new Pill(AttendanceProvider::methodSelf, pal.violet, self));
    titleRow->addStretch();
    texts->addLayout(titleRow);
    m_selfLine = labels::plain(QString(), self);
    m_selfLine->setObjectName(QStringLiteral("attendanceSelfLine"));
    m_selfLine->setWordWrap(true);
    theme::setTone(m_selfLine, theme::Tone::secondary);
    texts->addWidget(m_selfLine);
    selfRow->addLayout(texts, 1);
    // The button starts without text or icon, and the line beside it is empty too. Both depend on
    // whether the account has an employee and has checked in, so `refresh` fills them.
    m_selfButton = new QPushButton(self);
    m_selfButton->setObjectName(QStringLiteral("attendanceSelfButton"));
    theme::setRole(m_selfButton, theme::Role::orange);
    connect(m_selfButton, &QPushButton::clicked, this, &PresensiPegawaiView::pressSelfButton);
    selfRow->addWidget(m_selfButton, 0, Qt::AlignVCenter);
    column->addWidget(self);

    // Search over names and NIPs.
    attendanceSearchController = new QLineEdit(page);
    attendanceSearchController->setObjectName(QStringLiteral("attendanceSearch"));
    attendanceSearchController->setPlaceholderText(QStringLiteral("Cari nama pegawai / tanggal..."));
    attendanceSearchController->setAccessibleName(QStringLiteral("Cari nama pegawai"));
    attendanceSearchController->setClearButtonEnabled(true);
    form_fields::leadingIcon(attendanceSearchController,
                             icons::tinted(icons::standard(QStyle::SP_FileDialogContentsView), pal.grey));
    theme::setRole(attendanceSearchController, theme::Role::field);
    // The field shows what the list is searched by, also on a later visit.
    attendanceSearchController->setText(m_attendance.employeeSearchQuery());
    // Connected after the saved query was put into the field, so restoring it isn't sent to the
    // provider as a new search.
    connect(attendanceSearchController, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_attendance.setEmployeeSearchQuery(text); });
    column->addWidget(attendanceSearchController);

    // Filter chips, centred.
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addStretch();
    for (const QString &filter : filterChips()) {
        auto *chip = new Chip(filter, page);
        // Numbered before the chip joins the list, so the names run from "attendanceFilter0" for
        // "Semua" to "attendanceFilter5" for "Belum Absen". A chip inserted in the middle shifts
        // the names after it.
        chip->setObjectName(QStringLiteral("attendanceFilter") + QString::number(m_chips.size()));
        chip->setCheckable(true);
        chip->setAccessibleName(QStringLiteral("Filter ") + filter);
        connect(chip, &Chip::clicked, this, [this, filter] {
            m_attendance.setEmployeeStatusFilter(filter);
            // Clicking the chip that is already chosen makes Qt uncheck it, and the provider's
            // filter stays the same. This call checks it again even if no `changed` signal
            // follows.
            refresh();
        });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch();
    column->addLayout(chips);

    // Today's list: as tall as its cards, the page scrolls.
    m_model = new StaffAttendanceListModel(m_attendance, this);
    m_list = new QListView(page);
    m_list->setObjectName(QStringLiteral("attendanceStaffList"));
    m_list->setAccessibleName(QStringLiteral("Daftar presensi pegawai hari ini"));
    m_list->setModel(m_model);
    auto *delegate = new StaffAttendanceDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_list->setSpacing(6); // 12 pixels between cards
    // Rests on cards of one height, as does `fitListToRows`, which multiplies a single card height
    // by the number of rows.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The list is made tall enough for its rows, so it needs no scroll bar of its own. A height
    // that is too small would leave the last cards out of sight with no bar to show it.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    m_list->installEventFilter(this);
    connect(delegate, &StaffAttendanceDelegate::menuRequested, this, &PresensiPegawaiView::openMenu);
    // The height follows resets alone: a change in the number of rows has to reach the view as a
    // model reset, or the list keeps its old height.
    connect(m_model, &QAbstractItemModel::modelReset, this, &PresensiPegawaiView::fitListToRows);
    column->addWidget(m_list);

    m_empty = emptyNotice(QStringLiteral("attendanceStaffEmpty"),
                          QStringLiteral("Belum ada log presensi pegawai."), page);
    column->addWidget(m_empty);
    column->addStretch();
    // The first fit is done by hand, since no reset has been handled yet. It comes last because it
    // also switches the empty notice, which must exist by then.
    fitListToRows();
}

// Can run as often as needed: it reads the provider and sets the widgets anew, keeping nothing
// from the previous run. Both the `changed` signal and the filter chips call it.
void PresensiPegawaiView::refresh()
{
    const theme::Palette &pal = theme::palette();
    if (m_attendance.myEmployee()) {
        m_selfLine->setText(QStringLiteral("Masuk: ") + m_attendance.myTimeIn() + QStringLiteral(" \u2022 Pulang: ") +
                            m_attendance.myTimeOut() +
                            QStringLiteral(" (Tanpa Face Detection, langsung rekam kehadiran)"));
        m_selfButton->setEnabled(true);
    } else {
        m_selfLine->setText(QStringLiteral("Akun yang sedang masuk belum terhubung dengan data pegawai, sehingga "
                                           "presensi mandiri tidak dapat direkam."));
        m_selfButton->setEnabled(false);
    }
    // The button offers leaving as soon as an arrival is recorded, and still does after the
    // departure; `pressSelfButton` answers a press in that last state with a message.
    const bool checkedIn = m_attendance.hasCheckedIn();
    m_selfButton->setText(checkedIn ? QStringLiteral("Absen Pulang") : QStringLiteral("Absen Masuk"));
    m_selfButton->setIcon(icons::tinted(
        icons::standard(checkedIn ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight), pal.onPrimary, pal.onPrimary));
    m_selfButton->setAccessibleName(m_selfButton->text());

    const QString filter = m_attendance.employeeStatusFilter();
    for (Chip *chip : std::as_const(m_chips)) {
        const bool on = chip->text() == filter;
        // `setChecked` doesn't emit `clicked`, so this can't set the filter again and call
        // `refresh` in a circle. A filter that matches no chip leaves them unchecked.
        chip->setChecked(on);
        chip->setColor(on ? pal.violet : pal.onSurfaceVariant);
        // The check mark widens the chip.
        chip->updateGeometry();
    }

    // The model goes first, as the empty notice depends on its new row count.
    m_model->refresh();
    m_empty->setVisible(m_model->rowCount() == 0);
}

// Records arrival or departure, whichever comes next. The busy flag drops further presses until
// the answer is in, since the button itself stays enabled meanwhile. The callback clears the flag
// after success and failure alike.
void PresensiPegawaiView::pressSelfButton()
{
    if (m_busy)
        return;
    if (m_attendance.hasCheckedIn() && m_attendance.hasCheckedOut()) {
        showSnackbar(this, QStringLiteral("Anda sudah merekam presensi masuk dan pulang hari ini."));
        return;
    }
    m_busy = true;
    // Fixed at the time of the press. When the answer comes, `hasCheckedIn` may already be true,
    // and a message built from it would speak of leaving after an arrival.
    const bool arriving = !m_attendance.hasCheckedIn();
    auto shown = [this, arriving](const Outcome &recorded) {
        m_busy = false;
        const QString action = arriving ? QStringLiteral("merekam presensi masuk") : QStringLiteral("merekam presensi pulang");
        showSnackbar(this, recorded.text(action), recorded ? SnackbarKind::Success : SnackbarKind::Failure);
    };
    if (arriving)
        QCoro::connect(m_attendance.recordEmployeeCheckInOutcome(), this, shown);
    else
        QCoro::connect(m_attendance.recordEmployeeCheckOutOutcome(), this, shown);
}

// Looks the row up in the provider's own list, so the model has to show the rows in that order. A
// row outside the list opens no menu.
void PresensiPegawaiView::openMenu(int row, QPoint at)
{
    const auto &rows = m_attendance.employeeAttendances();
    if (row < 0 || row >= rows.size())
        return;
    // The card as it was when its menu opened, whatever reloads meanwhile.
    const EmployeeAttendanceModel chosen = rows.at(row);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("attendanceStatusMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Catat / Ubah Status Presensi"));
    for (const auto &[label, status] : menuEntries()) {
        QAction *action = menu->addAction(label);
        action->setObjectName(QStringLiteral("attendanceMark") + status);
        // Both values are copied into the action: `popup` returns at once, and the pairs from
        // `menuEntries` are gone before an entry can be picked. The form `status = status` is
        // there because `status` is a structured binding.
        connect(action, &QAction::triggered, this, [this, chosen, status = status] { record(chosen, status); });
    }
    menu->popup(at);
}

void PresensiPegawaiView::record(const EmployeeAttendanceModel &chosen, const QString &status)
{
    // The callback keeps its own copy of the name because it runs after this method has returned.
    // Failure is tested first, then a record that still waits for the server, which gets a warning
    // in place of the success message.
    QCoro::connect(m_attendance.quickRecordEmployeeAttendanceOutcome(chosen, status), this,
                   [this, name = chosen.employeeName](const Outcome &recorded) {
                       if (!recorded)
                           showSnackbar(this, recorded.failureText(QStringLiteral("mengubah presensi ") + name),
                                        SnackbarKind::Failure, 8000);
                       else if (recorded.waitsForServer())
                           showSnackbar(this, recorded.message, SnackbarKind::Warning, 8000);
                       else
                           showSnackbar(this, recorded.message, SnackbarKind::Success);
                   });
}

void PresensiPegawaiView::fitListToRows()
{
    const int rows = m_model->rowCount();
    // The spacing of 6 lies on both sides of a card, hence 12 for a row: three rows give 3 *
    // (cardHeight + 12) + 2. With no rows the list is hidden and the notice takes its place.
    m_list->setFixedHeight(rows * (StaffAttendanceDelegate::cardHeight + 12) + 2);
    m_list->setVisible(rows > 0);
    m_empty->setVisible(rows == 0);
}

bool PresensiPegawaiView::eventFilter(QObject *watched, QEvent *event)
{
    // The keyboard opens the status menu of the current card.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu)) {
            // `visualRect` answers in viewport coordinates, so the point is mapped from the
            // viewport and not from the list. The menu opens at the card's lower left corner.
            const QRect card = m_list->visualRect(current);
            openMenu(current.row(), m_list->viewport()->mapToGlobal(card.bottomLeft()));
            // Consumes the key, so the list doesn't handle Return as well. Without a current card
            // the key goes on to the list.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velto
