#pragma once

// Lays out every PDF the program makes itself and sends it either to the
// system print dialog (through the printing add-on) or to a file in the
// documents folder, which is then opened and shown in the file manager.
//
// The build…() functions are pure layout: they make the bytes at once. They
// run on the UI thread (Qt resolves font fallbacks reliably only there; the
// 500-letter agenda book takes well under a second). The operations named
// after what the office does (print…, save…, generate…) are tasks; writing
// a file runs on a worker. They throw DocumentError
// when something fails; documentOutcome() turns that into an Outcome with the
// usual "Gagal …" text for a screen.

#include "core/support/outcome.h"
#include "models/letter_model.h"
#include "models/school_model.h"
#include "models/student_model.h"
#include "services/pdf_layout.h"

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velto {

// A failure of a document on its way out; the text is the user's.
class DocumentError : public std::runtime_error
{
public:
    explicit DocumentError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A finished document: its bytes and what a caller may check.
struct PdfDocument {
    QString title;
    QByteArray bytes;
    QSizeF pageSize; // points, as laid out
    int pageCount = 0;
};

enum class PrintStatus { Printed, Cancelled };

// The official letter, texts already filled in by the letter editor.
struct OfficialLetter {
    QString title;
    QString letterNumber;
    QString recipientHeading;
    QString identityBlock;
    QString openingText;
    QList<std::pair<QString, QString>> details; // label → value, in order
    QString closingText;
    std::optional<QStringList> considerations; // non-empty: the letter is a decree
    std::optional<QStringList> legalBases;
    std::optional<QStringList> observations;   // decree "Memperhatikan"
    std::optional<QStringList> decisions;
    QString placeAndDate;
    QString signerLeftTitle;
    QString signerLeftName;
    QString signerLeftNip;
    QString signerRightTitle;
    QString signerRightName;
    QString signerRightNip;
    bool isSingleSigner = false;
    QString qrData;
    SchoolModel school;
};

// One address label; a missing address prints "di - Tempat".
struct AddressLabel {
    QString name;
    QString org;
    std::optional<QString> address;
};

class DirectPrintService
{
public:
    static DirectPrintService &instance();

    // --- the two ways out --------------------------------------------------
    // Writes `fileName` (cleaned, + ".pdf") atomically into the documents
    // folder, then opens it and shows it in the file manager without waiting.
    // A file of that name is never replaced: " (2)", " (3)" … is added.
    // Gives the written path.
    QCoro::Task<QString> saveWordLetterPdfNative(PdfDocument document, QString fileName);
    // The print dialog under `jobName` + ".pdf", A4 proposed; the document
    // may be laid out again when the paper changes (it is handed over as made).
    QCoro::Task<PrintStatus> printWordLetterNative(PdfDocument document, QString jobName);

    // --- official letter ---------------------------------------------------
    QCoro::Task<PdfDocument> generateWordLetterPdfDoc(OfficialLetter letter);
    static PdfDocument buildWordLetter(const OfficialLetter &letter, const std::optional<QImage> &regencyLogo,
                                       const std::optional<QImage> &schoolLogo);
    // A data: image, an existing file inside the program's own folders, else
    // the resource; none on any error (see the rules in the source).
    static std::optional<QImage> _resolveLogo(const std::optional<QString> &source, const QString &resourcePath);

    // --- register and student list -----------------------------------------
    QCoro::Task<PrintStatus> printAgendaTable(QList<LetterModel> letters, SchoolModel school);
    QCoro::Task<PrintStatus> printStudentList(QString classFilter, SchoolModel school, QList<StudentModel> students);
    static PdfDocument buildAgendaTable(const QList<LetterModel> &letters, const SchoolModel &school,
                                        const QDateTime &printedAt);
    static PdfDocument buildStudentList(const QString &classFilter, const SchoolModel &school,
                                        const QList<StudentModel> &students, const QDateTime &printedAt);
    static QString agendaJobName(const SchoolModel &school);
    static QString studentListJobName(const SchoolModel &school);

    // --- QR identity cards -------------------------------------------------
    static PdfDocument generateStudentQrCodesPdf(const QString &className, int columns, const QString &paperSize,
                                                 const SchoolModel &school, const QList<StudentModel> &students);
    QCoro::Task<PrintStatus> printStudentQrCodes(QString className, int columns, QString paperSize,
                                                 SchoolModel school, QList<StudentModel> students);
    QCoro::Task<QString> saveStudentQrCodesPdf(QString className, int columns, QString paperSize, SchoolModel school,
                                               QList<StudentModel> students);
    // One card at `topLeft`, `width` wide and 175 pt high.
    static void _buildQrCardWidget(pdf::PdfCanvas &canvas, QPointF topLeft, const StudentModel &student,
                                   const SchoolModel &school, double width);
    static QString qrCardsName(const QString &className, const SchoolModel &school);
    static QString qrTextOf(const StudentModel &student);

    // --- envelope and labels -----------------------------------------------
    QCoro::Task<PdfDocument> generateEnvelope11x23Pdf(bool printOnA4Sheet, std::optional<QString> address,
                                                      QString recipientName, std::optional<QString> institution,
                                                      std::optional<QString> letterNumber, SchoolModel school);
    QCoro::Task<PrintStatus> printEnvelope11x23(std::optional<QString> address, QString recipientName,
                                                std::optional<QString> institution,
                                                std::optional<QString> letterNumber, SchoolModel school,
                                                bool printOnA4Sheet = false);
    QCoro::Task<QString> saveEnvelope11x23Pdf(bool printOnA4Sheet, std::optional<QString> address,
                                              QString recipientName, std::optional<QString> institution,
                                              std::optional<QString> letterNumber, SchoolModel school);
    QCoro::Task<PdfDocument> generateSticker103Pdf(QList<AddressLabel> labels, bool printOnA4Sheet);
    QCoro::Task<PrintStatus> printSticker103(QList<AddressLabel> labels, bool printOnA4Sheet);
    QCoro::Task<QString> saveSticker103Pdf(QString fileName, QList<AddressLabel> labels, bool printOnA4Sheet);
    static PdfDocument buildEnvelope(const pdf::FontTheme &theme, bool printOnA4Sheet,
                                     const std::optional<QString> &address, const QString &recipientName,
                                     const std::optional<QString> &institution,
                                     const std::optional<QString> &letterNumber, const SchoolModel &school);
    static PdfDocument buildSticker103(const pdf::FontTheme &theme, const QList<AddressLabel> &labels,
                                       bool printOnA4Sheet);
    static QString envelopeJobName(const QString &recipientName);
    static QString envelopeFileName(const QString &recipientName);
    static QString stickerFileName(const QString &fileName);
    static AddressLabel placeholderLabel();
    static QString _sanitizePrintText(const QString &text);

    // The envelope and label faces: fetched web fonts (at most 5 s, kept for
    // the process), else Helvetica. Never fails.
    QCoro::Task<pdf::FontTheme> _buildPdfTheme();
    // The same in two steps: load (or keep) the theme, then read it.
    QCoro::Task<> loadPdfTheme();
    static pdf::FontTheme keptPdfTheme();

    // --- register letter reprint -------------------------------------------
    QCoro::Task<PrintStatus> printLetterDocument(LetterModel letter, SchoolModel school);
    // Throws DocumentError when a signer value in the template data is not a text.
    static PdfDocument buildLetterDocument(const LetterModel &letter, const SchoolModel &school);
    static QString letterJobName(const LetterModel &letter);

    // --- shared ------------------------------------------------------------
    // Every \ / : * ? " < > | replaced by "_", control characters too,
    // reserved device names (CON, NUL, …) and trailing dots or spaces made
    // harmless; never empty.
    static QString cleanFileName(const QString &name);
    // `fileName` cleaned, with " (2)", " (3)" … added while `folder` already
    // holds a file of that name and `suffix`.
    static QString freeFileName(const QString &folder, const QString &fileName, const QString &suffix);

    // Test seam: where the web fonts come from (a CSS address in the form
    // the web-font service answers) and how long to wait; the kept theme is
    // forgotten. An empty address restores the service.
    static void setWebFontSourceForTests(const QString &cssUrl, int limitMs);

private:
    DirectPrintService() = default;
    QCoro::Task<PrintStatus> print(PdfDocument document, QString jobName, QSizeF proposed, bool dynamicLayout);
    QCoro::Task<QString> save(PdfDocument document, QString fileName);
};

// "Gagal mencetak: …" / "Gagal menyimpan PDF: …" around a document task.
QCoro::Task<Outcome> printOutcome(QCoro::Task<PrintStatus> task);
QCoro::Task<Outcome> saveOutcome(QCoro::Task<QString> task);

} // namespace velto
