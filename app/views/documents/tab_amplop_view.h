#pragma once

// Tab 7, "LABEL & AMPLOP": addresses outgoing mail as one 11 x 23 cm
// envelope or a sheet of twelve "103" labels. The recipient comes from a
// form (optionally filled from a register letter), or the labels from every
// student of a class; a live preview follows every keystroke, and the two
// buttons print or save the document through DirectPrintService. The print
// format itself is AppProvider.envelopeMode, shared with the ribbon.

#include "services/direct_print_service.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velto {

class AmplopPreview;
class AcademicProvider;
class AppProvider;
class AppScope;
class LetterProvider;
class StudentProvider;

class TabAmplopView : public QWidget
{
    Q_OBJECT
public:
    explicit TabAmplopView(AppScope &scope, QWidget *parent = nullptr);


private:
    bool stickerMode() const;
    // The labels that the preview shows and the buttons print or save.
    QList<AddressLabel> stickerLabels() const;
    void buildUi();
    void initState();
    void _applyLetter(const LetterModel &letter);
    void refresh();
    void refreshPicker();
    void refreshClasses();
    void refreshPreview();
    QCoro::Task<> loadStudents();
    void print();
    void save();

    AppProvider &m_app;
    LetterProvider &m_letters;
    StudentProvider &m_studentHolder;
    AcademicProvider &m_academic;

    // The screen's state.
    bool printOnA4 = false;
    std::optional<QString> selectedLetterUuid;
    QString labelSource = QStringLiteral("form");
    QString labelClassName = QStringLiteral("Semua Kelas");
    QList<StudentModel> m_students; // the active students of every class
    // Read when the labels first come from the students, not on every visit.
    bool m_studentsAsked = false;

    QLineEdit *recipientNameController = nullptr;
    QLineEdit *institutionController = nullptr;
    QLineEdit *addressController = nullptr;
    QLineEdit *letterNumberController = nullptr;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_envelopeFormat = nullptr;
    QPushButton *m_stickerFormat = nullptr;
    QRadioButton *m_physical = nullptr;
    QRadioButton *m_a4 = nullptr;
    QLabel *m_physicalNote = nullptr;
    QLabel *m_a4Note = nullptr;
    QWidget *m_sourceBox = nullptr;
    QPushButton *m_sourceForm = nullptr;
    QPushButton *m_sourceStudents = nullptr;
    QWidget *m_classBox = nullptr;
    QComboBox *m_classPicker = nullptr;
    QWidget *m_form = nullptr;
    QComboBox *m_letterPicker = nullptr;
    QWidget *m_numberRow = nullptr;
    QLabel *m_previewTitle = nullptr;
    QLabel *m_previewBadge = nullptr;
    QLabel *m_info = nullptr;
    AmplopPreview *m_preview = nullptr;
};

} // namespace velto
