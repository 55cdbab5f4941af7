/*
 * Lets the user set an image by its address and shows a preview of it. Either button in the box
 * opens a dialog filled with the current address; saving there emits the trimmed text, and
 * setAddress() stores it and passes it to the preview. The box keeps the address as an optional,
 * so no address and an empty one are different states.
 */
#include "views/settings/tab_pengaturan_image_box.h"

#include "widgets/form_fields.h"
#include "widgets/labels.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

ImageAddressDialog::ImageAddressDialog(const QString &boxTitle, const QString &current, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Atur ") + boxTitle);
    setModal(true);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    auto *title = labels::plain(QStringLiteral("Atur ") + boxTitle, this);
    labels::setSize(title, labels::Size::dialogTitle, labels::Weight::bold);
    column->addWidget(title);
    auto *caption = labels::plain(QStringLiteral("Masukkan URL Gambar / Berkas:"), this);
    column->addWidget(caption);
    m_field = form_fields::lineEdit(QStringLiteral("https://... atau http://..."), {}, this);
    m_field->setObjectName(QStringLiteral("imageAddressField"));
    form_fields::nameByCaption(caption, m_field);
    m_field->setText(current);
    column->addWidget(m_field);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Batal"), this);
    m_cancel->setObjectName(QStringLiteral("imageAddressCancelButton"));
    m_save = new QPushButton(QStringLiteral("Simpan"), this);
    m_save->setObjectName(QStringLiteral("imageAddressSaveButton"));
    // Enter in the field saves. Without a default button Qt would pick an auto-default one itself,
    // and Batal is created first.
    m_save->setDefault(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text is copied before accept() closes the dialog. The box sets WA_DeleteOnClose, but Qt
    // defers that deletion to the event loop, so the signal still leaves a live object. Cancelling
    // emits nothing, while saving a blank field emits an empty string.
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString text = m_field->text().trimmed();
        accept();
        Q_EMIT addressChosen(text);
    });
}

ImageUploadBox::ImageUploadBox(const QString &title, const QString &description,
                               QStyle::StandardPixmap placeholder, QWidget *parent)
    : QFrame(parent), m_title(title)
{
    const auto &pal = theme::palette();
    setObjectName(QStringLiteral("imageUploadBox"));
    theme::setRole(this, theme::Role::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    auto *titleLabel = labels::plain(title, this);
    QFont f = titleLabel->font();
    f.setBold(true);
    titleLabel->setFont(f);
    column->addWidget(titleLabel);
    column->addWidget(form_fields::helperLabel(description, this));

    auto *row = new QHBoxLayout;
    m_preview = new ImagePreview(icons::standard(placeholder), this);
    m_preview->setObjectName(QStringLiteral("imageBoxPreview"));
    row->addWidget(m_preview);
    auto *controls = new QVBoxLayout;
    m_upload = new QPushButton(icons::tinted(icons::standard(QStyle::SP_ArrowUp), pal.primary),
                               QStringLiteral("Unggah"), this);
    m_upload->setObjectName(QStringLiteral("imageBoxUploadButton"));
    m_link = new QToolButton(this);
    m_link->setObjectName(QStringLiteral("imageBoxLinkButton"));
    m_link->setIcon(icons::tinted(icons::standard(QStyle::SP_FileLinkIcon), pal.primary));
    m_link->setToolTip(QStringLiteral("Masukkan Tautan / URL Gambar"));
    // The button has only an icon, so screen readers need a name; the tooltip text serves as both.
    m_link->setAccessibleName(m_link->toolTip());
    controls->addWidget(m_upload);
    controls->addWidget(m_link, 0, Qt::AlignLeft);
    controls->addStretch(1);
    row->addLayout(controls);
    row->addStretch(1);
    column->addLayout(row);

    connect(m_upload, &QPushButton::clicked, this, &ImageUploadBox::_showImagePromptDialog);
    connect(m_link, &QToolButton::clicked, this, &ImageUploadBox::_showImagePromptDialog);
}

void ImageUploadBox::setAddress(std::optional<QString> address)
{
    m_address = std::move(address);
    // Reads the member, because the parameter has been moved from.
    m_preview->setAddress(m_address);
}

void ImageUploadBox::_showImagePromptDialog()
{
    // The QPointer turns null when the dialog is deleted, so a later click can open a new one.
    if (m_dialog)
        return;
    // A missing address opens as a blank field, the same as an empty one.
    auto *dialog = new ImageAddressDialog(m_title, m_address.value_or(QString()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    m_dialog->setObjectName(QStringLiteral("imageBoxDialog"));
    connect(dialog, &ImageAddressDialog::addressChosen, this, [this](const QString &text) { setAddress(text); });
    // open() returns at once, so the result arrives through addressChosen and not as a return
    // value.
    dialog->open();
}

} // namespace velto
