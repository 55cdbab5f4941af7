#pragma once

// The page of the letters tab. For now a plain view of the edited texts
// (preview) and a plain form over the same text documents (editing); the
// laid-out page with letterhead, interpolated variables and QR replaces
// LetterPagePreview and LetterEditForm behind this same interface.

#include <QFrame>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

class QLabel;
class QTextDocument;
class QVBoxLayout;

namespace velto {

// What the page shows; texts raw, with their variable tags.
struct LetterPageContent
{
    QString schoolName;
    QString title;
    QString number;
    QString heading;
    QString recipient; // a free recipient (target umum); empty otherwise
    QString opening;
    QString hariTanggal;
    QString waktu;
    QString tempat;
    QString keperluan;
    QString closing;
    QString leftTitle, leftName, leftNip;
    QString rightTitle, rightName, rightNip;
    bool singleSigner = false;
    QString fontFamily;
    double fontSize = 11.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment align = Qt::AlignJustify;
};

class LetterPagePreview : public QFrame
{
    Q_OBJECT
public:
    explicit LetterPagePreview(QWidget *parent = nullptr);
    void refresh(const LetterPageContent &content);
    // Every text shown, top to bottom (tests and screen readers).
    QString shownText() const;

private:
    QLabel *line(const QString &name);
    QVBoxLayout *m_column = nullptr;
    QLabel *m_school = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_number = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_recipient = nullptr;
    QLabel *m_opening = nullptr;
    QList<QLabel *> m_detailValues; // Hari / Tanggal, Waktu, Tempat, Keperluan
    QLabel *m_closing = nullptr;
    QLabel *m_left = nullptr;
    QLabel *m_right = nullptr;
};

// A plain text field on a shared document that grows with its lines.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit GrowingTextEdit(QTextDocument *document, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void focused();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace velto
