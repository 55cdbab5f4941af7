#pragma once

// The draft assistant ("Draf AI"): purpose, recipient, tone and instruction,
// then a rule-based draft written into the editor. Works on the device only.

#include "models/school_model.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace velto {

class BusyButton;

class AiDraftDialog : public QDialog
{
    Q_OBJECT
public:
    // instruction, purpose, recipient, school
    using Generate = std::function<void(const QString &, const QString &, const QString &, const std::optional<SchoolModel> &)>;

    AiDraftDialog(std::optional<SchoolModel> school, std::optional<QString> studentName, Generate generate,
                  QWidget *parent = nullptr);

private:
    void choosePurpose(int index);
    void generate();

    std::optional<SchoolModel> m_school;
    std::optional<QString> m_studentName;
    Generate m_generate;
    QString m_purpose;
    QString m_tone;
    QComboBox *m_purposeBox = nullptr;
    QLineEdit *m_recipient = nullptr;
    QComboBox *m_toneBox = nullptr;
    QPlainTextEdit *m_instruction = nullptr;
    BusyButton *m_generateButton = nullptr;
};

} // namespace velto
