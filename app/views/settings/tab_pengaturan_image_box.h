#pragma once

// One image box of the settings tab's branding section: title, description,
// preview, and two buttons that open the address dialog. Nothing is stored
// until the identity is saved.

#include "widgets/image_preview.h"

#include <QDialog>
#include <QPointer>
#include <QStyle>

#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace velto {

// "Atur <box title>": one field for an image address.
class ImageAddressDialog : public QDialog
{
    Q_OBJECT
public:
    ImageAddressDialog(const QString &boxTitle, const QString &current, QWidget *parent = nullptr);

Q_SIGNALS:
    void addressChosen(const QString &address);

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

class ImageUploadBox : public QFrame
{
    Q_OBJECT
public:
    ImageUploadBox(const QString &title, const QString &description, QStyle::StandardPixmap placeholder,
                   QWidget *parent = nullptr);

    const std::optional<QString> &address() const { return m_address; }
    void setAddress(std::optional<QString> address);

private:
    // Asks for an image address in a dialog, one at a time.
    void _showImagePromptDialog();
    QString m_title;
    std::optional<QString> m_address;
    ImagePreview *m_preview = nullptr;
    QPushButton *m_upload = nullptr;
    QToolButton *m_link = nullptr;
    QPointer<ImageAddressDialog> m_dialog;
};

} // namespace velto
