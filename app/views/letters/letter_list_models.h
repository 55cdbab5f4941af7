#pragma once

// The list models of the letters tab: templates grouped by category (the
// left panel and the catalogue share it), the built-in kinds, and the
// student and staff pickers. Rows refresh in place; the views keep their
// selection and scroll.

#include "models/employee_model.h"
#include "models/student_model.h"
#include "models/template_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace velto {

namespace letter_roles {
enum Role {
    IsHeader = Qt::UserRole + 1, // a category row
    Count,                       // header: number of templates in the group
    Subtitle,                    // template: title, else file, else empty
    Active,                      // the letter on screen
    SourceIndex,                 // template: index in the full list; kind: its index
};
}

// Templates kept by a search text and a category, grouped by category in
// order of first appearance, with a header row per group.
class TemplateGroupModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static inline const QString allCategories = QStringLiteral("Semua Kategori");

    explicit TemplateGroupModel(QObject *parent = nullptr);

    void setTemplates(QList<TemplateModel> templates);
    void setFilter(QString search, QString category);
    void setActiveRule(std::function<bool(const TemplateModel &)> isActive);
    // Re-reads the active marks only.
    void refreshActive();

    const QList<TemplateModel> &templates() const { return m_templates; }
    // "Semua Kategori" and every category of the whole list, in list order.
    QStringList categoryChoices() const;
    int keptCount() const { return m_kept; }
    std::optional<TemplateModel> templateAt(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The filter rule alone, for both lists.
    static bool keeps(const TemplateModel &t, const QString &search, const QString &category);

private:
    struct Entry
    {
        bool header = false;
        QString category;
        int count = 0;
        int source = -1;
    };
    void rebuild();

    QList<TemplateModel> m_templates;
    QString m_search;
    QString m_category = allCategories;
    std::function<bool(const TemplateModel &)> m_isActive;
    std::vector<Entry> m_rows;
    int m_kept = 0;
};

// The six built-in kinds with the current one marked.
class LetterKindModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit LetterKindModel(QObject *parent = nullptr);
    void setCurrentKey(const QString &key);
    QString keyAt(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString m_current;
};

// Students shown as "name (class)", or staff as "name (position)".
class PersonPickerModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit PersonPickerModel(QObject *parent = nullptr);
    void setStudents(QList<StudentModel> students);
    void setEmployees(QList<EmployeeModel> employees);
    const QList<StudentModel> &students() const { return m_students; }
    const QList<EmployeeModel> &employees() const { return m_employees; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<StudentModel> m_students;
    QList<EmployeeModel> m_employees;
    bool m_staff = false;
};

} // namespace velto
