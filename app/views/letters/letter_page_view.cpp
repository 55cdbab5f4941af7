#include "views/letters/letter_page_view.h"

#include "widgets/form_fields.h"
#include "widgets/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velto {

LetterPagePreview::LetterPagePreview(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("letterPreview"));
    setAccessibleName(QStringLiteral("Pratinjau surat"));
    setProperty("role", QStringLiteral("card"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, theme::palette().surface);
    setPalette(pal);
    setFrameShape(QFrame::Box);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(40, 32, 40, 32);
    m_column->setSpacing(10);
    m_school = line(QStringLiteral("previewSchool"));
    m_school->setAlignment(Qt::AlignCenter);
    m_title = line(QStringLiteral("previewTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_number = line(QStringLiteral("previewNumber"));
    m_number->setAlignment(Qt::AlignCenter);
    m_heading = line(QStringLiteral("previewHeading"));
    m_recipient = line(QStringLiteral("previewRecipient"));
    m_opening = line(QStringLiteral("previewOpening"));
    auto *details = new QGridLayout;
    details->setHorizontalSpacing(8);
    details->setColumnStretch(2, 1);
    const QStringList labels{QStringLiteral("Hari / Tanggal"), QStringLiteral("Waktu"), QStringLiteral("Tempat"),
                             QStringLiteral("Keperluan")};
    for (int i = 0; i < labels.size(); ++i) {
        details->addWidget(form_fields::plainLabel(labels.at(i)), i, 0, Qt::AlignTop);
        details->addWidget(form_fields::plainLabel(QStringLiteral(":")), i, 1, Qt::AlignTop);
        auto *value = form_fields::plainLabel();
        value->setWordWrap(true);
        details->addWidget(value, i, 2);
        m_detailValues.append(value);
    }
    m_column->addLayout(details);
    m_closing = line(QStringLiteral("previewClosing"));
    m_column->removeWidget(m_closing);
    m_column->addWidget(m_closing);
    auto *signers = new QHBoxLayout;
    m_left = form_fields::plainLabel();
    m_left->setObjectName(QStringLiteral("previewLeftSigner"));
    m_right = form_fields::plainLabel();
    m_right->setObjectName(QStringLiteral("previewRightSigner"));
    m_right->setAlignment(Qt::AlignRight | Qt::AlignTop);
    signers->addWidget(m_left, 1, Qt::AlignTop);
    signers->addWidget(m_right, 1, Qt::AlignTop);
    m_column->addSpacing(12);
    m_column->addLayout(signers);
    m_column->addStretch(1);
}

QLabel *LetterPagePreview::line(const QString &name)
{
    auto *label = form_fields::plainLabel();
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_column->addWidget(label);
    return label;
}

void LetterPagePreview::refresh(const LetterPageContent &c)
{
    const QColor ink = theme::palette().onSurface;
    for (QLabel *l : findChildren<QLabel *>()) {
        QFont f(c.fontFamily);
        f.setPointSizeF(10.5);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, ink);
        l->setPalette(p);
    }
    QFont strong(c.fontFamily);
    strong.setPointSizeF(12.5);
    strong.setBold(true);
    m_school->setFont(strong);
    m_title->setFont(strong);

    QFont body(c.fontFamily);
    body.setPointSizeF(c.fontSize);
    body.setBold(c.bold);
    body.setItalic(c.italic);
    body.setUnderline(c.underline);
    m_opening->setFont(body);
    m_closing->setFont(body);
    m_opening->setAlignment(c.align | Qt::AlignTop);
    m_closing->setAlignment(c.align | Qt::AlignTop);

    m_school->setText(c.schoolName.toUpper());
    m_title->setText(c.title);
    m_number->setText(QStringLiteral("Nomor: ") + c.number);
    m_heading->setText(c.heading);
    m_recipient->setVisible(!c.recipient.isEmpty());
    m_recipient->setText(c.recipient);
    m_opening->setText(c.opening);
    const QStringList values{c.hariTanggal, c.waktu, c.tempat, c.keperluan};
    for (int i = 0; i < m_detailValues.size(); ++i)
        m_detailValues.at(i)->setText(values.at(i));
    m_closing->setText(c.closing);
    m_left->setText(c.leftTitle + QStringLiteral("\n\n\n") + c.leftName + QStringLiteral("\nNIP. ") + c.leftNip);
    m_right->setVisible(!c.singleSigner);
    m_right->setText(c.rightTitle + QStringLiteral("\n\n\n") + c.rightName + QStringLiteral("\nNIP. ") + c.rightNip);
}

QString LetterPagePreview::shownText() const
{
    QStringList parts;
    for (QLabel *l : {m_school, m_title, m_number, m_heading, m_recipient, m_opening}) {
        if (!l->isHidden())
            parts << l->text();
    }
    for (QLabel *l : m_detailValues)
        parts << l->text();
    for (QLabel *l : {m_closing, m_left, m_right}) {
        if (!l->isHidden())
            parts << l->text();
    }
    return parts.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------

GrowingTextEdit::GrowingTextEdit(QTextDocument *document, QWidget *parent) : QPlainTextEdit(parent)
{
    setDocument(document);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(document, &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

QSize GrowingTextEdit::sizeHint() const
{
    // The plain layout measures its document in lines.
    const int lines = std::max(1, int(document()->documentLayout()->documentSize().height()));
    // Frame, padding and margins as laid out; an estimate before the first layout.
    const int chrome = isVisible() && viewport()->height() > 0 ? height() - viewport()->height() : 2 * frameWidth() + 8;
    const int height = lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + chrome;
    return {QPlainTextEdit::sizeHint().width(), height};
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    updateGeometry();
}

void GrowingTextEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focused();
}

} // namespace velto
