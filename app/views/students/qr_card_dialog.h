#pragma once

// The QR identity-card dialog: a class (or every class), every active
// student of it or a hand-picked few, A4 or F4 paper and three or two cards
// a row; then the system print dialog or a saved PDF.

#include "models/school_model.h"
#include "models/student_model.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>
#include <QSet>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace velto {

class StudentProvider;

// The check-box rows of the custom selection.
class QrStudentListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit QrStudentListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    void setRows(QList<StudentModel> shown, const QSet<qint64> *selected);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void toggled(qint64 id, bool on);

private:
    QList<StudentModel> m_rows;
    const QSet<qint64> *m_selected = nullptr;
};

class QrCardDialog : public QDialog
{
    Q_OBJECT
public:
    QrCardDialog(StudentProvider &students, SchoolModel school, QStringList classOptions, QString chosenClass,
                 QList<StudentModel> loaded, QWidget *opener, QWidget *parent = nullptr);

    // Cards per sheet for the paper ("A4", "F4") and columns (3 or 2).
    static int cardsPerSheet(const QString &paper, int columns);
    static int sheetsFor(int count, const QString &paper, int columns);

    QList<StudentModel> printList() const;
    const QString &chosenClass() const { return m_chosenClass; }

private:
    void chooseClass(const QString &className);
    void setCustom(bool custom);
    void selectAll();
    void refresh();
    void output(bool save);

    StudentProvider &m_students;
    SchoolModel m_school;
    QString m_chosenClass;
    QList<StudentModel> m_loaded;
    QString m_paper = QStringLiteral("A4");
    int m_columns = 3;
    bool m_custom = false;
    QSet<qint64> m_selected;
    QPointer<QWidget> m_opener;
    quint64 m_loadGeneration = 0;

    QComboBox *m_class = nullptr;
    QPushButton *m_wholeClass = nullptr;
    QPushButton *m_customButton = nullptr;
    QStackedWidget *m_panel = nullptr;
    QLabel *m_format = nullptr;
    QLabel *m_estimate = nullptr;
    QLabel *m_average = nullptr;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    QrStudentListModel *m_listModel = nullptr;
    QLabel *m_noMatch = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_print = nullptr;
};

} // namespace velto
