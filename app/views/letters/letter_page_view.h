#pragma once

// The page of the letters tab: a white A4-like sheet with the letterhead and
// its two logos, the body (the filled-in preview, the decree, or the editing
// canvas over the raw texts) and the signature block with the verification
// QR code. The letter draft composes what is shown; the page only lays it
// out and updates its labels in place.

#include "services/letter_draft.h"

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QGridLayout;
class QLayout;
class QStackedWidget;
class QTextDocument;
class QVBoxLayout;

namespace velto {

class SuratQrCodeWidget;

// A font of the letter in the page's own pixels.
QFont letterPageFont(const QString &family, double px, bool bold = false);

// A letterhead logo: the given source when it may be read (data: image,
// web address, a file of the program's own folders), else the built-in
// image, else a school icon.
class LetterLogo : public QLabel
{
    Q_OBJECT
public:
    enum class Shown { Source, BuiltIn, Icon };
    explicit LetterLogo(QWidget *parent = nullptr);
    void setSource(const std::optional<QString> &source, const QString &resourcePath);
    Shown shown() const { return m_shown; }

Q_SIGNALS:
    void loaded();

private:
    void showImage(const QImage &image, Shown shown);
    void showBuiltIn();

    std::optional<QString> m_source;
    QString m_resourcePath;
    bool m_started = false;
    Shown m_shown = Shown::Icon;
    quint64 m_generation = 0;
};

class LetterPagePreview : public QFrame
{
    Q_OBJECT
public:
    // `editorCanvas` makes the editing body; the page shows it in editing
    // mode, and makes it when that mode is first chosen.
    explicit LetterPagePreview(std::function<QWidget *()> editorCanvas, QWidget *parent = nullptr);

    void setLetterhead(const LetterheadContent &content, const QString &fontFamily);
    void setBody(const LetterBodyContent &content, const LetterTypography &typography);
    void setSignature(const SignatureContent &content, const QString &fontFamily);
    void setEditorMode(bool editing);

    // One row of a decree's considerations: label, ":" and the items.
    static QWidget *_buildKonsideransRow(const QString &label, const QStringList &items, const QString &fontFamily);

    // Every text shown, top to bottom (tests and screen readers).
    QString shownText() const;

    // The sheet is as wide as a page at every window size: its height is the
    // one its text takes at that width, whatever width a layout offers it.
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QLayout *buildLetterhead();
    QWidget *buildPreviewBody();
    QWidget *buildDecreeBody();
    QLayout *buildSignature();
    // The block of one signer or of two, made when first shown.
    QWidget *signerBlock(bool single);
    QVBoxLayout *m_signatureStack = nullptr;
    void fillDecreeRows(const LetterBodyContent &content, const QString &fontFamily);

    LetterLogo *m_regencyLogo = nullptr;
    LetterLogo *m_schoolLogo = nullptr;
    QList<QLabel *> m_kop; // line 1, line 2, name, address, contact

    // Only the body on show takes room on the sheet; the decree and the
    // editing canvas are made when first shown.
    QVBoxLayout *m_column = nullptr;
    std::function<QWidget *()> m_makeEditorCanvas;
    QList<QWidget *> m_bodies; // preview, decree, editing canvas
    int m_body = 0;
    bool m_decree = false;
    void showBody(int index);
    QWidget *body(int index);
    // Preview body.
    QLabel *m_title = nullptr;
    QLabel *m_number = nullptr;
    QLabel *m_heading = nullptr;
    QVBoxLayout *m_identityColumn = nullptr;
    QList<QLabel *> m_identity;
    QLabel *m_opening = nullptr;
    QList<QLabel *> m_detailLabels;
    QList<QLabel *> m_detailValues;
    QLabel *m_closing = nullptr;
    // Decree body.
    QLabel *m_skTitle = nullptr;
    QLabel *m_skNumber = nullptr;
    QLabel *m_skSubject = nullptr;
    QVBoxLayout *m_skRows = nullptr;
    QStringList m_skRowKey;
    QLabel *m_skDecide = nullptr;
    QList<QLabel *> m_decisions;
    QLabel *m_skClosing = nullptr;
    // Signature.
    QWidget *m_single = nullptr;
    QWidget *m_double = nullptr;
    QList<QLabel *> m_singleLines; // place-date, title, name, nip
    QList<QLabel *> m_leftLines;   // "Mengetahui,", title, name, nip
    QList<QLabel *> m_rightLines;  // place-date, title, name, nip
    SuratQrCodeWidget *m_singleQr = nullptr;
    SuratQrCodeWidget *m_doubleQr = nullptr;
};

// A plain text field on a shared document that grows with its lines.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit GrowingTextEdit(QTextDocument *document, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // At most this many lines high (0: no limit); more lines scroll.
    void setMaximumLines(int lines);
    // Aligns every line of the field's text.
    void setAlignment(Qt::Alignment align);
    // Lines of the text as wrapped at the field's current width.
    int wrappedLineCount() const;

Q_SIGNALS:
    void focused();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::pair<int, qreal> measureLines(int limit) const;

    int m_maxLines = 0;
};

} // namespace velto
