#pragma once

// The billing tab's dialogs: one invoice, and the upgrade offer.

#include "models/billing_model.h"

#include <QDialog>

class QGridLayout;
class QPushButton;

namespace velto {

class InvoiceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InvoiceDialog(const BillingOrderModel &order, QWidget *parent = nullptr);
    // Label → value, in order, as shown.
    QList<QPair<QString, QString>> rows() const { return m_rows; }

private:
    void _buildDetailRow(const QString &label, const QString &value, bool isBold = false);

    QList<QPair<QString, QString>> m_rows;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_close = nullptr;
};

class UpgradeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpgradeDialog(QWidget *parent = nullptr);

private:
    QPushButton *m_cancel = nullptr;
    QPushButton *m_choose = nullptr;
};

} // namespace velto
