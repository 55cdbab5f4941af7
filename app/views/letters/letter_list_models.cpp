/*
 * Supplies list views with grouped templates, letter kinds and people through Qt's model
 * interface. For templates, the setters store the full list and the filter, and rebuild() flattens
 * them into header and template rows that refer to the list by index. New content goes out as a
 * model reset, while a changed active mark is sent as dataChanged and leaves the rows in place.
 * The kinds come from a built-in list, and the person picker shows either students or employees,
 * depending on which setter ran last.
 */
#include "views/letters/letter_list_models.h"

#include "services/letter_kinds.h"

namespace velto {

// ---------------------------------------------------------------------------
// TemplateGroupModel

TemplateGroupModel::TemplateGroupModel(QObject *parent) : QAbstractListModel(parent) {}

// The category must match exactly, while the search text may stand anywhere in the name or title,
// in any case: "TUGAS" finds "Surat Tugas". An empty search keeps the whole category.
bool TemplateGroupModel::keeps(const TemplateModel &t, const QString &search, const QString &category)
{
    if (category != allCategories && category != t.category)
        return false;
    if (search.isEmpty())
        return true;
    const QString q = search.toLower();
    return t.name.toLower().contains(q) || (t.title && t.title->toLower().contains(q));
}

void TemplateGroupModel::setTemplates(QList<TemplateModel> templates)
{
    m_templates = std::move(templates);
    rebuild();
}

void TemplateGroupModel::setFilter(QString search, QString category)
{
    // An unchanged filter returns early and spares the views a needless reset.
    if (search == m_search && category == m_category)
        return;
    m_search = std::move(search);
    m_category = std::move(category);
    rebuild();
}

void TemplateGroupModel::setActiveRule(std::function<bool(const TemplateModel &)> isActive)
{
    // The rule affects only the marks, not which rows exist, so no rebuild is needed.
    m_isActive = std::move(isActive);
    refreshActive();
}

void TemplateGroupModel::refreshActive()
{
    // The model cannot notice when the rule's answer changes, so whoever causes that has to call
    // this method. With no rows there is no valid range to announce.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {letter_roles::Active, Qt::AccessibleTextRole});
}

QStringList TemplateGroupModel::categoryChoices() const
{
    QStringList list{allCategories};
    for (const TemplateModel &t : m_templates) {
        if (!list.contains(t.category))
            list.append(t.category);
    }
    return list;
}

void TemplateGroupModel::rebuild()
{
    // The views must hear of the reset before the rows change, and may read them again only after
    // endResetModel().
    beginResetModel();
    m_rows.clear();
    // QMap sorts its keys, so this list remembers the order in which the categories first
    // appeared.
    QStringList order;
    QMap<QString, QList<int>> groups;
    for (int i = 0; i < m_templates.size(); ++i) {
        const TemplateModel &t = m_templates.at(i);
        if (!keeps(t, m_search, m_category))
            continue;
        if (!groups.contains(t.category))
            order.append(t.category);
        groups[t.category].append(i);
    }
    m_kept = 0;
    for (const QString &category : order) {
        // value() returns a temporary, which the const reference keeps alive for the loop body.
        const QList<int> &members = groups.value(category);
        // A header stands for no template, hence the source -1. If templates 0 and 2 belong to A
        // and 1 to B, the rows are A (count 2), 0, 2, B (count 1), 1, and the kept count is 3
        // because headers are left out.
        m_rows.push_back({true, category, int(members.size()), -1});
        for (int source : members)
            m_rows.push_back({false, category, 0, source});
        m_kept += int(members.size());
    }
    endResetModel();
}

std::optional<TemplateModel> TemplateGroupModel::templateAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || m_rows.at(index.row()).header)
        return std::nullopt;
    // The source index is valid because setTemplates() rebuilds the rows right after replacing the
    // list. The caller gets a copy, which a later rebuild does not touch.
    return m_templates.at(m_rows.at(index.row()).source);
}

int TemplateGroupModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TemplateGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Entry &e = m_rows.at(index.row());
    if (e.header) {
        switch (role) {
        case Qt::DisplayRole:
            return e.category;
        case Qt::AccessibleTextRole:
            return e.category + QStringLiteral(", ") + QString::number(e.count) + QStringLiteral(" Surat");
        case letter_roles::IsHeader:
            return true;
        case letter_roles::Count:
            return e.count;
        default:
            return {};
        }
    }
    const TemplateModel &t = m_templates.at(e.source);
    // The rule runs on each call for a template row, whatever the role, so it should be cheap.
    // Without a rule no row is active.
    const bool active = m_isActive && m_isActive(t);
    switch (role) {
    case Qt::DisplayRole:
        return t.name;
    case Qt::AccessibleTextRole:
        return t.name + (active ? QStringLiteral(", Sedang Aktif") : QStringLiteral(", Terapkan"));
    case Qt::ToolTipRole:
        return t.title.value_or(t.name);
    case letter_roles::IsHeader:
        return false;
    case letter_roles::Subtitle:
        // A title equal to the name would only repeat it, so the file is given instead, or an
        // empty text when there is none.
        if (t.title && *t.title != t.name)
            return *t.title;
        return t.file.value_or(QString());
    case letter_roles::Active:
        return active;
    case letter_roles::SourceIndex:
        return e.source;
    default:
        return {};
    }
}

Qt::ItemFlags TemplateGroupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return Qt::NoItemFlags;
    // A header stays enabled but cannot be selected, so a selection always means a template.
    if (m_rows.at(index.row()).header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---------------------------------------------------------------------------
// LetterKindModel

LetterKindModel::LetterKindModel(QObject *parent) : QAbstractListModel(parent) {}

void LetterKindModel::setCurrentKey(const QString &key)
{
    if (key == m_current)
        return;
    m_current = key;
    // The mark leaves one row and enters another; announcing the whole range saves looking up
    // both.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {letter_roles::Active, Qt::AccessibleTextRole});
}

QString LetterKindModel::keyAt(int row) const
{
    const auto &kinds = letter_kinds::builtInLetterKinds();
    // A row outside the list, such as the -1 of an invalid index, gives an empty key.
    return row >= 0 && row < kinds.size() ? kinds.at(row).key : QString();
}

int LetterKindModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(letter_kinds::builtInLetterKinds().size());
}

QVariant LetterKindModel::data(const QModelIndex &index, int role) const
{
    const auto &kinds = letter_kinds::builtInLetterKinds();
    if (!index.isValid() || index.row() >= kinds.size())
        return {};
    const LetterKind &kind = kinds.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return kind.title;
    case Qt::AccessibleTextRole:
        return kind.title + (kind.key == m_current ? QStringLiteral(", dipilih") : QString());
    case letter_roles::IsHeader:
        return false;
    case letter_roles::Active:
        return kind.key == m_current;
    case letter_roles::SourceIndex:
        return index.row();
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// PersonPickerModel

PersonPickerModel::PersonPickerModel(QObject *parent) : QAbstractListModel(parent) {}

void PersonPickerModel::setStudents(QList<StudentModel> students)
{
    // The flag and both lists change within one reset, so a view cannot read the new flag with the
    // old list. Clearing the other list leaves at most one filled.
    beginResetModel();
    m_staff = false;
    m_students = std::move(students);
    m_employees.clear();
    endResetModel();
}

void PersonPickerModel::setEmployees(QList<EmployeeModel> employees)
{
    beginResetModel();
    m_staff = true;
    m_employees = std::move(employees);
    m_students.clear();
    endResetModel();
}

int PersonPickerModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_staff ? int(m_employees.size()) : int(m_students.size());
}

QVariant PersonPickerModel::data(const QModelIndex &index, int role) const
{
    // rowCount() follows the staff flag, so this bound fits whichever list is read below.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    if (m_staff) {
        const EmployeeModel &e = m_employees.at(index.row());
        // An empty position gives "name (Guru / GTK)"; further down, a student without a class
        // gives "name (-)".
        return e.name + QStringLiteral(" (") + (e.position.isEmpty() ? QStringLiteral("Guru / GTK") : e.position)
            + QLatin1Char(')');
    }
    const StudentModel &s = m_students.at(index.row());
    return s.name + QStringLiteral(" (") + (s.className.isEmpty() ? QStringLiteral("-") : s.className) + QLatin1Char(')');
}

} // namespace velto
