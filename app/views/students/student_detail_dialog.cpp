/*
 * Builds a read-only view of one student entirely in the constructor: a heading with initials, a
 * grid of captions and values, and a close button. The values are copied into labels and the
 * student itself is not kept, so later changes to the record do not appear in an open dialog.
 * Blank fields are replaced by a dash or a fixed text before they reach the row helper, which
 * shows whatever it is given.
 */
#include "views/students/student_detail_dialog.h"

#include "views/students/tab_siswa_view.h"
#include "widgets/dialogs.h"
#include "widgets/labels.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// A missing value and a present but empty one both give a dash. With the overload below, optional
// and plain fields are written the same way at the call.
QString orDash(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}

QString orDash(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("-") : value;
}

} // namespace

StudentDetailDialog::StudentDetailDialog(const StudentModel &s, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("studentDetailDialog"));
    setWindowTitle(QStringLiteral("Detail Siswa"));
    setAccessibleName(QStringLiteral("Detail Siswa ") + s.name);
    setFixedWidth(580);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 16);
    root->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *avatar = labels::plain(TabSiswaView::_getInitials(s.name), this);
    avatar->setObjectName(QStringLiteral("studentDetailAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(48, 48);
    const auto &pal = theme::palette();
    // A radius of 24 is half the fixed size of 48, which turns the square label into a circle; the
    // two numbers must change together.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 24px; font-weight: bold;")
                              .arg(theme::css(pal.primaryContainer), theme::css(pal.primary)));
    head->addWidget(avatar);
    auto *names = new QVBoxLayout;
    auto *name = labels::plain(s.name, this);
    name->setObjectName(QStringLiteral("studentDetailName"));
    name->setWordWrap(true);
    labels::setSize(name, labels::Size::title, labels::Weight::bold);
    auto *numbers = labels::plain(QStringLiteral("NIS: ") + orDash(s.nis) + QStringLiteral(" \u2022 NISN: ") + orDash(s.nisn), this);
    numbers->setObjectName(QStringLiteral("studentDetailNumbers"));
    theme::setTone(numbers, theme::Tone::secondary);
    names->addWidget(name);
    names->addWidget(numbers);
    head->addLayout(names, 1);
    head->addWidget(dialogCloseButton(this, this, QStringLiteral("studentDetailCloseIcon")), 0, Qt::AlignTop);
    root->addLayout(head);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    theme::setRole(line, theme::Role::line);
    root->addWidget(line);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    // The value column takes all the spare width, so captions stay as narrow as their text allows.
    grid->setColumnStretch(1, 1);
    // The counter sets both the grid position and the object name of each value, from
    // detailValue_0 for the email to detailValue_11 for the account status. A row inserted in the
    // middle renames all those after it, which matters to code that finds them by name.
    int row = 0;
    _buildDetailRow(grid, row++, QStringLiteral("Email Siswa"), orDash(s.email));
    _buildDetailRow(grid, row++, QStringLiteral("Kelas / Rombel"),
                    s.className.isEmpty() ? QStringLiteral("Belum diatur") : s.className);
    _buildDetailRow(grid, row++, QStringLiteral("Jenis Kelamin"),
                    s.gender == QLatin1String("P") ? QStringLiteral("Perempuan") : QStringLiteral("Laki-laki"));
    // Each half falls back by itself, so a known place without a date reads "Bandung, -".
    _buildDetailRow(grid, row++, QStringLiteral("Tempat, Tgl Lahir"),
                    orDash(s.birthPlace) + QStringLiteral(", ") + orDash(s.birthDate));
    _buildDetailRow(grid, row++, QStringLiteral("Agama"),
                    s.religion && !s.religion->isEmpty() ? *s.religion : QStringLiteral("Islam"));
    _buildDetailRow(grid, row++, QStringLiteral("No. Telepon / WA"), orDash(s.phone));
    _buildDetailRow(grid, row++, QStringLiteral("Nama Orang Tua"), orDash(s.parentName));
    _buildDetailRow(grid, row++, QStringLiteral("Kontak Ortu"), orDash(s.parentPhone));
    _buildDetailRow(grid, row++, QStringLiteral("Alamat Domisili"), orDash(s.address));
    _buildDetailRow(grid, row++, QStringLiteral("Sekolah Asal"), orDash(s.previousSchool));
    _buildDetailRow(grid, row++, QStringLiteral("Nomor KIP/PIP"), orDash(s.kipNumber));
    _buildDetailRow(grid, row++, QStringLiteral("Status Akun"),
                    s.isActive ? QStringLiteral("Aktif") : QStringLiteral("Non-Aktif"));
    root->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("studentDetailCloseButton"));
    theme::setRole(close, theme::Role::primary);
    // Ends the dialog with the accepted result; nothing has been edited, so there is nothing to
    // save.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    root->addLayout(buttons);
}

void StudentDetailDialog::_buildDetailRow(QGridLayout *grid, int row, const QString &label, const QString &value)
{
    auto *caption = labels::plain(label, this);
    theme::setTone(caption, theme::Tone::secondary);
    auto *text = labels::plain(value, this);
    text->setObjectName(QStringLiteral("detailValue_%1").arg(row));
    // The value label carries its caption as accessible name, which links the two for assistive
    // tools, as they are otherwise separate labels.
    text->setAccessibleName(label);
    text->setWordWrap(true);
    // Lets the user mark and copy a value such as a phone number, which a label does not allow by
    // default.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    theme::setStrong(text);
    // Aligned to the top so that the caption stays beside the first line when a long value, such
    // as an address, wraps.
    grid->addWidget(caption, row, 0, Qt::AlignTop);
    grid->addWidget(text, row, 1);
}

} // namespace velto
