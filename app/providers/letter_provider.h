#pragma once

// The letter register (table `correspondence`) and the template list (table
// `templates`): one page of letters with its filters and counts, the letters
// the editor records, their reference numbers, the letter being written
// (kept while the letters tab is closed), and the three requests the ribbon
// raises for the letters tab.

#include "models/letter_model.h"
#include "models/template_model.h"
#include "services/letter_draft.h"

#include "core/support/outcome.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <stdexcept>

namespace velto {

class LetterProvider : public QObject
{
    Q_OBJECT
public:
    static constexpr int pageSize = 50;
    static inline const QString defaultFormat =
        QStringLiteral("{KLASIFIKASI}/{NO}/{UNIT}/{BULAN_ROMAWI}/{TAHUN}");
    static inline const QString defaultUnit = QStringLiteral("SMK");

    // What the editor hands over for a new outgoing letter: the draft's
    // register entry ("yyyy-MM-dd" date stored as given; an empty number is
    // given here).
    using NewLetter = LetterRegisterEntry;

    // A number that may not be given (a used-up leased block); the text is
    // the reason in Indonesian.
    class NumberingError : public std::runtime_error
    {
    public:
        explicit NumberingError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
    };

    struct NumberResult
    {
        std::optional<QString> number;
        QString problem; // why there is none
    };

    // What a template download stored, or why it failed.
    struct TemplateDownload
    {
        int written = 0;
        bool fromServer = false;
        QString serverProblem; // why the server's list was not used
        QString failure;       // the download or the reload failed
    };

    explicit LetterProvider(QObject *parent = nullptr);

    const QList<LetterModel> &letters() const { return m_letters; }
    const QList<TemplateModel> &templates() const { return m_templates; }
    const std::optional<LetterModel> &selectedLetter() const { return m_selectedLetter; }
    bool isLoading() const { return m_isLoading; }
    int currentPage() const { return m_currentPage; }
    int totalLetters() const { return m_totalLetters; }
    int totalPages() const;
    const QString &searchQuery() const { return m_searchQuery; }
    const QString &typeFilter() const { return m_typeFilter; }
    int incomingCount() const { return m_incomingCount; }
    int outgoingCount() const { return m_outgoingCount; }
    int catalogModalTrigger() const { return m_catalogModalTrigger; }
    int newLetterTrigger() const { return m_newLetterTrigger; }
    int aiDraftTrigger() const { return m_aiDraftTrigger; }
    bool isDownloadingTemplates() const { return m_downloadingTemplates; }

    // The letter being written; it starts as the summons letter of the day
    // it is first asked for.
    LetterDraft &draft();
    // The session ended (a sign-out, another server): the letter being
    // written goes with it, signers included.
    void endSession();

    // The saved file, when one was written (also when its register entry failed).
    struct SavedPdf
    {
        Outcome outcome;
        QString path;
    };
    // The draft's outputs. Each gives the letter its number first when it
    // has none, then enters it in the register: a later output of the same
    // letter (same draft, same number) updates its row. A print the clerk
    // cancelled is not entered (cancelled outcome).
    QCoro::Task<Outcome> printDraft(LetterContext context);
    QCoro::Task<SavedPdf> saveDraftPdf(LetterContext context);
    // The register entry alone, under `status` ("Tersimpan" for a saved wording).
    QCoro::Task<Outcome> recordDraft(QString status, LetterContext context);

    // Sets the page as given (no bounds) and reloads.
    QCoro::Task<> loadLetters(int page = 1);
    // Reloads the counts and the current page. A failure leaves an empty
    // page; an answer overtaken by a newer fetch is dropped.
    QCoro::Task<> fetchLetters();
    // Ignores pages outside 1..totalPages and the current page.
    void goToPage(int page);
    void setTypeFilter(QString filter);
    void setSearchQuery(QString query);
    void setSelectedLetter(std::optional<LetterModel> letter);
    void resetCurrentLetter();
    // Local delete only. False when the row could not be deleted.
    QCoro::Task<bool> deleteLetter(qint64 id);
    // Every template; pulls them from the server when the table is empty.
    QCoro::Task<> fetchTemplates();
    // Pulls the templates from the server (the bundled ones when it gives
    // none) and reloads the list.
    QCoro::Task<TemplateDownload> downloadTemplates();

    // Ribbon requests for the letters tab. Each raise is answered once: the
    // tab calls the matching consume…() when it is built and on
    // requestRaised(), and acts only when it gives true.
    void openCatalogModal();
    void triggerNewLetter();
    void triggerAiDraft();
    bool consumeCatalogModalRequest();
    bool consumeNewLetterRequest();
    bool consumeAiDraftRequest();

    // Records an outgoing letter (pending). Numbering, advancing the counter
    // and the insert are one transaction, so two letters never share a
    // number; an example number counts as none. False when the letter could
    // not be recorded.
    QCoro::Task<bool> createLetter(NewLetter letter);
    // The same, with the reason when the letter could not be recorded.
    QCoro::Task<Outcome> createLetterOutcome(NewLetter letter);
    // Takes the next number for a letter that is made before it is recorded:
    // formatted and counted in one transaction, so no later letter gets it.
    // Nullopt when the numbering could not be read or advanced.
    QCoro::Task<std::optional<QString>> takeNextReferenceNumber(QString category, QString subject);
    // The same, with the reason when no number may be given.
    QCoro::Task<NumberResult> takeReferenceNumber(QString category, QString subject);
    // The number the next generated letter would get; the counter stays.
    QCoro::Task<QString> generateNextReferenceNumber(QString category,
                                                     std::optional<QDateTime> date,
                                                     QString subject);

    // The numbering rules, without the database.
    static QString classificationCode(const QString &category, const QString &subject);
    static QString formatReferenceNumber(const QString &format, qint64 lastNumber,
                                         const QString &unit, const QString &category,
                                         const QString &subject, const QDateTime &date);
    // A letter date text ("yyyy-MM-dd" or a date-time) read, or nullopt.
    static std::optional<QDateTime> parseLetterDate(const QString &text);

Q_SIGNALS:
    void changed();
    // The ribbon raised a request for the letters tab.
    void requestRaised();

private:
    // The draft's number: when it is empty or still an example, one is taken
    // from the register's numbering and written into the draft. Empty when
    // the letter has its number, else why not.
    QCoro::Task<QString> ensureDraftNumber();
    // Enters `entry` as the draft's row: updates the row `earlier` names
    // while it still holds that number, else inserts a new one.
    QCoro::Task<Outcome> enterDraft(LetterRegisterEntry entry);

    QList<LetterModel> m_letters;
    QList<TemplateModel> m_templates;
    quint64 m_templatesGeneration = 0;
    // The templates table's change stamp the list was read at.
    std::optional<quint64> m_templatesStamp;
    std::optional<LetterModel> m_selectedLetter;
    bool m_isLoading = false;
    int m_currentPage = 1;
    int m_totalLetters = 0;
    QString m_searchQuery;
    QString m_typeFilter = QStringLiteral("all");
    int m_incomingCount = 0;
    int m_outgoingCount = 0;
    int m_catalogModalTrigger = 0;
    int m_newLetterTrigger = 0;
    int m_aiDraftTrigger = 0;
    int m_catalogModalAnswered = 0;
    int m_newLetterAnswered = 0;
    int m_aiDraftAnswered = 0;
    quint64 m_fetchGeneration = 0;
    bool m_downloadingTemplates = false;
    LetterDraft *m_draft = nullptr;
    // Moves when a session ends: a letter entered after it is not the draft's.
    quint64 m_session = 0;
};

} // namespace velto
