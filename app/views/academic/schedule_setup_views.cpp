#include "views/academic/schedule_setup_views.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "views/academic/academic_section_parts.h"
#include "views/academic/tab_akademik_view.h"
#include "views/academic/timetable_board.h"
#include "widgets/form_fields.h"
#include "widgets/labels.h"
#include "widgets/state_area.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kCardGap = 14;

QPushButton *addButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    theme::setRole(b, theme::Role::violet);
    return b;
}

// The top of a sub-view: its title with the count on the left, its add
// button on the right; returns the title.
QLabel *subViewHeader(QWidget *view, const QString &titleName, const QString &addText, const QString &addName,
                      const std::function<void()> &add)
{
    auto *root = new QVBoxLayout(view);
    root->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    auto *title = labels::plain(QString(), view);
    title->setObjectName(titleName);
    theme::setRole(title, theme::Role::cardTitle);
    head->addWidget(title, 1);
    auto *button = addButton(addText, addName, view);
    QObject::connect(button, &QPushButton::clicked, view, add);
    head->addWidget(button);
    root->addLayout(head);
    return title;
}

} // namespace

// --- category cards ----------------------------------------------------------

QVariant CategoryCardsModel::data(const QModelIndex &index, int role) const
{
    const ScheduleCategoryModel *c = recordAt(index.row());
    if (!c)
        return {};
    const QString status = c->isActive ? QStringLiteral("Aktif Digunakan") : QStringLiteral("Nonaktif");
    switch (role) {
    case Qt::DisplayRole:
        return c->name;
    case ActiveRole:
        return c->isActive;
    case Qt::ToolTipRole:
        return c->name;
    case Qt::AccessibleTextRole:
        return c->name + QStringLiteral(", ") + status;
    case Qt::StatusTipRole:
        return status;
    default:
        return {};
    }
}

QSize CategoryCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_cell;
}

QRect CategoryCardDelegate::cardRect(const QRect &cell)
{
    return cell.adjusted(0, 0, -kCardGap, -kCardGap);
}

QRect CategoryCardDelegate::switchRect(const QRect &cell)
{
    const QRect card = cardRect(cell);
    return QRect(card.right() - 14 - 40, card.center().y() - 11, 40, 22);
}

void CategoryCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    const bool active = index.data(CategoryCardsModel::ActiveRole).toBool();
    const QRect card = cardRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(active ? pal.violet : pal.outlineVariant, active ? 1.6 : 1));
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QRect mark(card.left() + 14, card.center().y() - 18, 36, 36);
    painter->setPen(Qt::NoPen);
    painter->setBrush(active ? pal.violetContainer : theme::tone(pal.outline, 95));
    painter->drawRoundedRect(QRectF(mark), 8, 8);
    icons::paintGlyph(painter, QRectF(mark), icons::Glyph::Settings, active ? pal.violet : pal.grey);

    const QRect sw = switchRect(option.rect);
    const QRect text(mark.right() + 12, card.top(), sw.left() - mark.right() - 24, card.height());
    QFont bold = option.font;
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics fm(bold);
    const int top = text.center().y() - fm.height();
    painter->setFont(bold);
    painter->setPen(pal.onSurface);
    painter->drawText(QRect(text.left(), top, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->setFont(option.font);
    painter->setPen(active ? pal.success : pal.grey);
    painter->drawText(QRect(text.left(), top + fm.height() + 2, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::StatusTipRole).toString());

    // The switch.
    painter->setPen(Qt::NoPen);
    painter->setBrush(active ? pal.violet : pal.outline);
    painter->drawRoundedRect(QRectF(sw), 11, 11);
    painter->setBrush(Qt::white);
    const qreal knobX = active ? sw.right() - 19 : sw.left() + 3;
    painter->drawEllipse(QRectF(knobX, sw.top() + 3, 16, 16));
    painter->restore();
}

bool CategoryCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (row_actions::clickedIn(event, switchRect(option.rect))) {
        Q_EMIT toggled(index.row());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

ScheduleCategoriesView::ScheduleCategoriesView(AcademicProvider &academic, QWidget *parent)
    : QWidget(parent), m_academic(academic)
{
    setObjectName(QStringLiteral("scheduleCategoriesView"));
    m_title = subViewHeader(this, QStringLiteral("categoriesTitle"), QStringLiteral("Tambah Kategori"),
                            QStringLiteral("categoriesAddButton"), [this] { showCategoryDialog(); });

    m_body = new StateArea(this, StateArea::Height::shownPage);
    m_body->setEmptyCard(QStringLiteral("Belum ada kategori jadwal."), [this] { showCategoryDialog(); })
        ->setObjectName(QStringLiteral("categoriesEmptyCard"));
    m_model = new CategoryCardsModel(this);
    m_grid = new QListView(m_body);
    m_grid->setObjectName(QStringLiteral("categoryCards"));
    m_grid->setAccessibleName(QStringLiteral("Kategori Jadwal"));
    m_grid->setModel(m_model);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *delegate = new CategoryCardDelegate(m_grid);
    m_delegate = delegate;
    m_grid->setItemDelegate(delegate);
    theme::setRole(m_grid, theme::Role::cardGrid);
    m_grid->installEventFilter(this);
    const auto toggle = [this](int row) {
        const ScheduleCategoryModel *c = m_model->recordAt(row);
        if (c && c->id)
            section_parts::reportFailure(this, m_academic.toggleScheduleCategoryStatusOutcome(*c->id),
                                         QStringLiteral("mengubah status kategori"));
    };
    connect(delegate, &CategoryCardDelegate::toggled, this, toggle);
    // Keyboard: Enter on a card turns its switch.
    connect(m_grid, &QListView::activated, this, [toggle](const QModelIndex &index) { toggle(index.row()); });
    m_body->addContent(m_grid);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_body);
    refresh();
}

void ScheduleCategoriesView::refresh()
{
    const QList<ScheduleCategoryModel> &categories = m_academic.scheduleCategories();
    m_title->setText(QStringLiteral("Kategori Jadwal (%1 Kategori)").arg(categories.size()));
    m_model->setRecords(categories);
    m_body->showState(false, categories.isEmpty());
    layoutGrid();
}

bool ScheduleCategoriesView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void ScheduleCategoriesView::layoutGrid()
{
    // Three cards a row, each 2.4 times as wide as high.
    const int width = qMax(300, m_grid->contentsRect().width());
    const int cell = width / 3 - 1;
    const int cardHeight = qMax(64, int((cell - kCardGap) / 2.4));
    const QSize size(cell, cardHeight + kCardGap);
    if (m_grid->gridSize() != size) {
        m_delegate->setCellSize(size);
        m_grid->setGridSize(size);
    }
    const int rows = (m_model->rowCount() + 2) / 3;
    m_grid->setFixedHeight(qMax(1, rows) * (cardHeight + kCardGap) + 4);
}

void ScheduleCategoriesView::showCategoryDialog()
{
    auto *dialog = new QDialog(this);
    const section_parts::DialogFrame f = section_parts::dialogFrame(dialog, QStringLiteral("categoryDialog"),
                                                                    QStringLiteral("Tambah Kategori Jadwal"), QString(), 380);
    auto *name = form_fields::lineEdit(QStringLiteral("Contoh: Jadwal Reguler / Ramadhan"), {}, dialog);
    name->setObjectName(QStringLiteral("categoryNameField"));
    f.content->addWidget(form_fields::labelled(QStringLiteral("Nama Kategori *"), name));
    auto *active = new QCheckBox(QStringLiteral("Aktif Digunakan"), dialog);
    active->setObjectName(QStringLiteral("categoryActiveField"));
    active->setChecked(true);
    f.content->addWidget(active);
    QLabel *failure = section_parts::failureLine(dialog, f.content, QStringLiteral("categoryError"));
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("categoryCancelButton"));
    auto *save = addButton(QStringLiteral("Simpan"), QStringLiteral("categorySaveButton"), dialog);
    save->setDefault(true);
    f.buttons->addWidget(cancel);
    f.buttons->addWidget(save);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    AcademicProvider *academic = &m_academic;
    connect(save, &QPushButton::clicked, dialog, [=] {
        const QString text = name->text().trimmed();
        if (text.isEmpty())
            return;
        ScheduleCategoryModel category;
        category.name = text;
        category.isActive = active->isChecked();
        section_parts::awaitDialogChange(dialog, save, failure, academic->saveScheduleCategoryOutcome(category),
                                         QStringLiteral("menyimpan kategori jadwal"));
    });
    dialog->open();
}

// --- lesson slots ------------------------------------------------------------

QString PeriodSlotsModel::title(const SchedulePeriodModel &p)
{
    if (p.isBreak)
        return QStringLiteral("Istirahat: ") + p.description.value_or(QString());
    return QStringLiteral("Jam Ke-%1 (%2)").arg(p.periodNumber).arg(p.dayOfWeek);
}

QVariant PeriodSlotsModel::data(const QModelIndex &index, int role) const
{
    const SchedulePeriodModel *p = recordAt(index.row());
    if (!p)
        return {};
    const QString time = QStringLiteral("Waktu: ") + p->startTime + QStringLiteral(" - ") + p->endTime;
    switch (role) {
    case Qt::DisplayRole:
        return title(*p);
    case BreakRole:
        return p->isBreak;
    case TimeRole:
        return time;
    case Qt::AccessibleTextRole:
        return title(*p) + QStringLiteral(", ") + time;
    default:
        return {};
    }
}

namespace {
const RowActions::Look kSlotLook{28, 6, Qt::AlignRight | Qt::AlignVCenter, QPoint(12, 0), RowActions::Ground::Container};
} // namespace

PeriodSlotDelegate::PeriodSlotDelegate(QObject *parent)
    : QStyledItemDelegate(parent),
      m_actions(new RowActions({{icons::Glyph::Delete, QStringLiteral("Hapus slot"), true}}, kSlotLook, this))
{
    connect(m_actions, &RowActions::triggered, this,
            [this](int, const QModelIndex &index) { Q_EMIT removeClicked(index.row()); });
}

QRect PeriodSlotDelegate::binRect(const QRect &row)
{
    return RowActions::place(kSlotLook, 1, row, 0);
}

QSize PeriodSlotDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(300, option.fontMetrics.height() * 2 + 22);
}

void PeriodSlotDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    const bool isBreak = index.data(PeriodSlotsModel::BreakRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_HasFocus)
        painter->fillRect(option.rect, pal.violetContainer);
    painter->setPen(QPen(pal.outlineVariant, 1));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const QRect mark(option.rect.left() + 14, option.rect.center().y() - 16, 32, 32);
    painter->setPen(Qt::NoPen);
    painter->setBrush(isBreak ? pal.amberContainer : pal.violetContainer);
    painter->drawEllipse(QRectF(mark));
    // A clock for a lesson, a cup for a break.
    const QColor ink = isBreak ? pal.amber : pal.violet;
    painter->setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    const QPointF c = QRectF(mark).center();
    if (isBreak) {
        painter->drawRect(QRectF(c.x() - 6, c.y() - 5, 10, 10));
        painter->drawArc(QRectF(c.x() + 2, c.y() - 3, 6, 6), -90 * 16, 180 * 16);
    } else {
        painter->drawEllipse(c, 8, 8);
        painter->drawLine(c, c + QPointF(0, -5));
        painter->drawLine(c, c + QPointF(4, 0));
    }
    const QRect bin = binRect(option.rect);
    const QRect text(mark.right() + 12, option.rect.top(), bin.left() - mark.right() - 20, option.rect.height());
    QFont bold = option.font;
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics fm(bold);
    const int top = text.center().y() - fm.height();
    painter->setFont(bold);
    painter->setPen(isBreak ? pal.amber : pal.onSurface);
    painter->drawText(QRect(text.left(), top, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->setFont(option.font);
    painter->setPen(pal.onSurfaceVariant);
    painter->drawText(QRect(text.left(), top + fm.height() + 2, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(PeriodSlotsModel::TimeRole).toString());
    painter->restore();
    m_actions->paint(painter, option.rect, index);
}

bool PeriodSlotDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (m_actions->mouse(event, option.rect, index))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool PeriodSlotDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (m_actions->help(event, view, option.rect, index))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

SchedulePeriodsView::SchedulePeriodsView(AcademicProvider &academic, QWidget *parent)
    : QWidget(parent), m_academic(academic)
{
    setObjectName(QStringLiteral("schedulePeriodsView"));
    m_title = subViewHeader(this, QStringLiteral("periodsTitle"), QStringLiteral("Tambah Slot Jam Belajar"),
                            QStringLiteral("periodsAddButton"), [this] { showPeriodSlotDialog(); });

    m_body = new StateArea(this, StateArea::Height::shownPage);
    m_body->setEmptyCard(QStringLiteral("Belum ada slot jam pelajaran."), [this] { showPeriodSlotDialog(); })
        ->setObjectName(QStringLiteral("periodsEmptyCard"));
    m_model = new PeriodSlotsModel(this);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("periodSlots"));
    m_list->setAccessibleName(QStringLiteral("Daftar Slot Jam Belajar"));
    m_list->setModel(m_model);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *delegate = new PeriodSlotDelegate(m_list);
    m_list->setItemDelegate(delegate);
    const auto remove = [this](int row) {
        // No confirmation: a slot is quickly made again.
        const SchedulePeriodModel *p = m_model->recordAt(row);
        if (p && p->id)
            section_parts::reportFailure(this, m_academic.deleteSchedulePeriodOutcome(*p->id),
                                         QStringLiteral("menghapus slot jam pelajaran"));
    };
    connect(delegate, &PeriodSlotDelegate::removeClicked, this, remove);
    delegate->rowActions()->attach(m_list);
    m_body->addContent(m_list);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_body);
    refresh();
}

void SchedulePeriodsView::refresh()
{
    const QList<SchedulePeriodModel> &periods = m_academic.schedulePeriods();
    m_title->setText(QStringLiteral("Daftar Slot Jam Belajar (%1 Slot)").arg(periods.size()));
    m_model->setRecords(periods);
    m_body->showState(false, periods.isEmpty());
    const int rowHeight = fontMetrics().height() * 2 + 22;
    m_list->setFixedHeight(qMax(1, int(periods.size())) * rowHeight + 4);
}

void SchedulePeriodsView::showPeriodSlotDialog()
{
    auto *dialog = new QDialog(this);
    const section_parts::DialogFrame f = section_parts::dialogFrame(dialog, QStringLiteral("periodDialog"),
                                                                    QStringLiteral("Tambah Slot Jam Belajar"), QString(), 400);
    auto *first = new QHBoxLayout;
    auto *day = new QComboBox(dialog);
    day->setObjectName(QStringLiteral("periodDayField"));
    for (const QString &name : TabAkademikView::dayNames())
        day->addItem(name, name);
    auto *number = form_fields::lineEdit(QString(), {}, dialog);
    number->setObjectName(QStringLiteral("periodNumberField"));
    number->setText(QStringLiteral("1"));
    number->setInputMethodHints(Qt::ImhDigitsOnly);
    first->addWidget(form_fields::labelled(QStringLiteral("Hari"), day), 1);
    first->addWidget(form_fields::labelled(QStringLiteral("Jam Ke-"), number), 1);
    f.content->addLayout(first);
    auto *second = new QHBoxLayout;
    auto *start = form_fields::lineEdit(QStringLiteral("07:00"), {}, dialog);
    start->setObjectName(QStringLiteral("periodStartField"));
    start->setText(QStringLiteral("07:00"));
    auto *end = form_fields::lineEdit(QStringLiteral("07:45"), {}, dialog);
    end->setObjectName(QStringLiteral("periodEndField"));
    end->setText(QStringLiteral("07:45"));
    second->addWidget(form_fields::labelled(QStringLiteral("Mulai"), start), 1);
    second->addWidget(form_fields::labelled(QStringLiteral("Selesai"), end), 1);
    f.content->addLayout(second);
    auto *isBreak = new QCheckBox(QStringLiteral("Ini adalah Waktu Istirahat"), dialog);
    isBreak->setObjectName(QStringLiteral("periodBreakField"));
    f.content->addWidget(isBreak);
    auto *description = form_fields::lineEdit(QStringLiteral("Keterangan: Istirahat 1 / Sholat Dzuhur"), {}, dialog);
    description->setObjectName(QStringLiteral("periodDescriptionField"));
    description->setAccessibleName(QStringLiteral("Keterangan istirahat"));
    description->hide();
    f.content->addWidget(description);
    connect(isBreak, &QCheckBox::toggled, description, &QWidget::setVisible);

    QLabel *failure = section_parts::failureLine(dialog, f.content, QStringLiteral("periodError"));
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("periodCancelButton"));
    auto *save = addButton(QStringLiteral("Simpan"), QStringLiteral("periodSaveButton"), dialog);
    save->setDefault(true);
    f.buttons->addWidget(cancel);
    f.buttons->addWidget(save);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    AcademicProvider *academic = &m_academic;
    connect(save, &QPushButton::clicked, dialog, [=] {
        SchedulePeriodModel period;
        period.dayOfWeek = day->currentData().toString();
        bool ok = false;
        const int n = number->text().trimmed().toInt(&ok);
        period.periodNumber = ok ? n : 1;
        period.sortOrder = 1;
        period.startTime = start->text().trimmed();
        period.endTime = end->text().trimmed();
        period.isBreak = isBreak->isChecked();
        if (period.isBreak)
            period.description = description->text().trimmed();
        section_parts::awaitDialogChange(dialog, save, failure, academic->saveSchedulePeriodOutcome(period),
                                         QStringLiteral("menyimpan slot jam pelajaran"));
    });
    dialog->open();
}

} // namespace velto
