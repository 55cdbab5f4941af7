/*
 * Builds the invoice and upgrade dialogs wholly in their constructors, so an open invoice keeps
 * showing the order as it was passed in. Invoice rows go through _buildDetailRow, which fills
 * m_rows and the grid in step, so an index in the list is also a grid row. The buttons do no
 * billing work of their own: they end the dialog through accept or reject, and the result code is
 * what a caller can act on.
 */
#include "views/billing/tab_tagihan_dialogs.h"

#include "core/support/number_format.h"

#include "widgets/form_fields.h"
#include "widgets/labels.h"
#include "views/billing/tab_tagihan_figures.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Heading shared by both dialogs: a violet-tinted 22 pixel icon, then the text, whose stretch of 1
// takes the remaining width and keeps the icon at the left. The row is a child of the given
// parent, which deletes it.
QWidget *dialogTitle(QStyle::StandardPixmap icon, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *iconLabel = new QLabel(row);
    iconLabel->setPixmap(icons::tinted(icons::standard(icon), theme::palette().violet).pixmap(22, 22));
    layout->addWidget(iconLabel);
    auto *label = labels::plain(text, row);
    labels::setSize(label, labels::Size::title, labels::Weight::bold);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

InvoiceDialog::InvoiceDialog(const BillingOrderModel &order, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Faktur ") + order.orderNumber);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->addWidget(dialogTitle(QStyle::SP_FileDialogDetailedView, QStringLiteral("Faktur ") + order.orderNumber, this));
    // The grid must exist before the first _buildDetailRow call, which adds to it without a check;
    // addLayout then hands its ownership to the column.
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(8);
    column->addLayout(m_grid);
    _buildDetailRow(QStringLiteral("Paket Layanan"), order.packageName);
    _buildDetailRow(QStringLiteral("Durasi"), order.duration);
    _buildDetailRow(QStringLiteral("Tanggal Transaksi"), order.createdAt);
    _buildDetailRow(QStringLiteral("Metode Pembayaran"), order.paymentMethod.toUpper());
    _buildDetailRow(QStringLiteral("Total Pembayaran"), number_format::money(order.totalAmount), true);
    const auto status = billing_figures::orderStatus(order);
    _buildDetailRow(QStringLiteral("Status"), status.detailLabel);
    // Finds the value label of the row just added: with six rows, size() - 1 is 5, and column 1
    // holds the value. Status must therefore stay the last row added before this line, or another
    // row would take the tone.
    auto *statusValue = qobject_cast<QLabel *>(m_grid->itemAtPosition(m_rows.size() - 1, 1)->widget());
    theme::setTone(statusValue, billing_figures::toneName(status.tone));
    theme::setStrong(statusValue);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Tutup"), this);
    m_close->setObjectName(QStringLiteral("invoiceCloseButton"));
    m_close->setDefault(true);
    actions->addWidget(m_close);
    column->addLayout(actions);
    // Closing with the button gives Accepted, while Escape gives Rejected through QDialog's own
    // handling.
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

// Adds one label and value pair below the existing ones. The row number is the list's size before
// the append, so the first pair lands in grid row 0; appending first would shift every row down by
// one.
void InvoiceDialog::_buildDetailRow(const QString &label, const QString &value, bool isBold)
{
    const int row = int(m_rows.size());
    m_rows.append({label, value});
    auto *name = labels::plain(label, this);
    theme::setTone(name, theme::Tone::secondary);
    auto *text = labels::plain(value, this);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Emphasis is violet and strong; the invoice uses it for the total alone, since the status
    // gets its own tone afterwards.
    if (isBold)
    {
        theme::setTone(text, theme::Tone::violet);
        theme::setStrong(text);
    }
    m_grid->addWidget(name, row, 0);
    m_grid->addWidget(text, row, 1);
}

UpgradeDialog::UpgradeDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Pilihan Paket Berlangganan"));
    setMinimumWidth(460);
    auto *column = new QVBoxLayout(this);
    column->addWidget(dialogTitle(QStyle::SP_ArrowUp, QStringLiteral("Pilihan Paket Berlangganan"), this));
    auto *intro = labels::plain(
        QStringLiteral("Perpanjang atau tingkatkan kapasitas institusi Anda ke paket yang lebih tinggi dengan kapasitas "
                       "siswa & guru tanpa batas."),
        this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    // The offer is fixed text in a frame styled by its role; nothing here is read from a
    // subscription.
    auto *offer = new QFrame(this);
    offer->setObjectName(QStringLiteral("upgradeOffer"));
    theme::setRole(offer, theme::Role::offer);
    auto *offerRow = new QHBoxLayout(offer);
    auto *offerTexts = new QVBoxLayout;
    auto *name = labels::plain(QStringLiteral("Paket Premium"), offer);
    // Changes only the weight on a copy of the label's font, so its family and size stay.
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    offerTexts->addWidget(name);
    offerTexts->addWidget(form_fields::helperLabel(QStringLiteral("1.000 Siswa, 100 Guru, Storage 50GB"), offer));
    offerRow->addLayout(offerTexts, 1);
    auto *price = labels::plain(QStringLiteral("Rp 2.500.000 / thn"), offer);
    theme::setTone(price, theme::Tone::violet);
    theme::setStrong(price);
    offerRow->addWidget(price);
    column->addWidget(offer);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Batal"), this);
    m_cancel->setObjectName(QStringLiteral("upgradeCancelButton"));
    // The doubled ampersand shows as a single "&"; one alone would be taken as a keyboard shortcut
    // marker.
    m_choose = new QPushButton(QStringLiteral("Pilih && Lanjutkan"), this);
    m_choose->setObjectName(QStringLiteral("upgradeChooseButton"));
    m_choose->setDefault(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_choose);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choose, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace velto
