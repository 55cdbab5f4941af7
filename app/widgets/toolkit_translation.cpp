/*
 * Supplies Indonesian words for Qt's own dialog and button texts from a table built into the
 * program. Installing it puts a translator holding that table on the application, then a second
 * one read from Qt's translation file if that loads. Qt asks the most recently installed
 * translator first and moves on when it gets a null string, so the table answers only what Qt's
 * file leaves open. A text neither knows stays in its source language. The order of the two
 * installs therefore decides which wording the user sees.
 */
#include "widgets/toolkit_translation.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velto {

namespace {

// One row of the table. Context and source together identify a text, and both must match what Qt
// passes byte for byte, including "&", colons and case: "Copies" gives "Salinan" but "Copies:"
// gives "Jumlah salinan:". A row that differs in one character is never found, and nothing reports
// it.
struct Entry {
    // The class name under which Qt looks the text up, which keeps equal words of different
    // dialogs apart.
    const char *context;
    const char *source;
    // Read as UTF-8. A "&" marks the shortcut letter, so it has to stand before a letter of the
    // Indonesian word.
    const char *indonesian;
};

// Paper names (A4, Envelope DL, …) keep their international names.
constexpr Entry kEntries[] = {
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Cancel", "Batal"},
    {"QPlatformTheme", "Close", "Tutup"},
    {"QPlatformTheme", "Save", "Simpan"},
    {"QPlatformTheme", "Open", "Buka"},
    {"QPlatformTheme", "Apply", "Terapkan"},
    {"QPlatformTheme", "Yes", "Ya"},
    {"QPlatformTheme", "No", "Tidak"},
    {"QPrintDialog", "Print", "Cetak"},
    {"QPrintDialog", "&Print", "&Cetak"},
    {"QPrintDialog", "&Options >>", "&Opsi >>"},
    {"QPrintDialog", "&Options <<", "&Opsi <<"},
    {"QPrintDialog", "Print to File (PDF)", "Cetak ke File (PDF)"},
    {"QPrintDialog", "Local file", "File lokal"},
    {"QPrintDialog", "Write PDF file", "Tulis file PDF"},
    {"QPrintDialog", "All Pages", "Semua Halaman"},
    {"QPrintDialog", "Odd Pages", "Halaman Ganjil"},
    {"QPrintDialog", "Even Pages", "Halaman Genap"},
    {"QPrintDialog", "Left to Right, Top to Bottom", "Kiri ke Kanan, Atas ke Bawah"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "Kiri ke Kanan, Bawah ke Atas"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "Kanan ke Kiri, Atas ke Bawah"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "Kanan ke Kiri, Bawah ke Atas"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "Atas ke Bawah, Kiri ke Kanan"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "Atas ke Bawah, Kanan ke Kiri"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "Bawah ke Atas, Kiri ke Kanan"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "Bawah ke Atas, Kanan ke Kiri"},
    {"QPrintWidget", "Printer", "Printer"},
    {"QPrintWidget", "&Name:", "&Nama:"},
    {"QPrintWidget", "Location:", "Lokasi:"},
    {"QPrintWidget", "Type:", "Jenis:"},
    {"QPrintWidget", "Output &file:", "&File keluaran:"},
    {"QPrintWidget", "P&roperties", "P&roperti"},
    {"QPrintWidget", "Preview", "Pratinjau"},
    {"QPrintSettingsOutput", "Copies", "Salinan"},
    {"QPrintSettingsOutput", "Copies:", "Jumlah salinan:"},
    {"QPrintSettingsOutput", "Collate", "Susun per set"},
    {"QPrintSettingsOutput", "Reverse", "Urutan terbalik"},
    {"QPrintSettingsOutput", "Options", "Opsi"},
    {"QPrintSettingsOutput", "Color Mode", "Mode Warna"},
    {"QPrintSettingsOutput", "Color", "Berwarna"},
    {"QPrintSettingsOutput", "Grayscale", "Skala abu-abu"},
    {"QPrintSettingsOutput", "Double Sided Printing", "Cetak Bolak-balik"},
    {"QPrintSettingsOutput", "Off", "Tidak"},
    {"QPrintSettingsOutput", "Long side binding", "Jilid sisi panjang"},
    {"QPrintSettingsOutput", "Short side binding", "Jilid sisi pendek"},
    {"QPrintSettingsOutput", "Print range", "Rentang cetak"},
    {"QPrintSettingsOutput", "Print all", "Cetak semua"},
    {"QPrintSettingsOutput", "Pages from", "Halaman dari"},
    {"QPrintSettingsOutput", "to", "sampai"},
    {"QPrintSettingsOutput", "Pages", "Halaman"},
    {"QPrintSettingsOutput", "Current Page", "Halaman Ini"},
    {"QPrintSettingsOutput", "Selection", "Pilihan"},
    {"QPrintSettingsOutput", "Page Set:", "Set Halaman:"},
    {"QPrintSettingsOutput", "Output Settings", "Pengaturan Keluaran"},
    {"QPrintPropertiesDialog", "Printer Properties", "Properti Printer"},
    {"QPrintPropertiesDialog", "Job Options", "Opsi Pekerjaan"},
    {"QPrintPropertiesWidget", "Page", "Halaman"},
    {"QPrintPropertiesWidget", "Advanced", "Lanjutan"},
    {"QPageSetupWidget", "Paper", "Kertas"},
    {"QPageSetupWidget", "Page size:", "Ukuran kertas:"},
    {"QPageSetupWidget", "Width:", "Lebar:"},
    {"QPageSetupWidget", "Height:", "Tinggi:"},
    {"QPageSetupWidget", "Paper source:", "Sumber kertas:"},
    {"QPageSetupWidget", "Orientation", "Orientasi"},
    {"QPageSetupWidget", "Portrait", "Tegak"},
    {"QPageSetupWidget", "Landscape", "Mendatar"},
    {"QPageSetupWidget", "Reverse landscape", "Mendatar terbalik"},
    {"QPageSetupWidget", "Reverse portrait", "Tegak terbalik"},
    {"QPageSetupWidget", "Margins", "Margin"},
    {"QPageSetupWidget", "top margin", "margin atas"},
    {"QPageSetupWidget", "bottom margin", "margin bawah"},
    {"QPageSetupWidget", "left margin", "margin kiri"},
    {"QPageSetupWidget", "right margin", "margin kanan"},
    {"QPageSetupWidget", "Page Layout", "Tata Letak Halaman"},
    {"QPageSetupWidget", "Pages per sheet:", "Halaman per lembar:"},
    {"QPageSetupWidget", "Page order:", "Urutan halaman:"},
    {"QPageSetupWidget", "Custom", "Ukuran Khusus"},
    {"QPageSetupWidget", "Millimeters (mm)", "Milimeter (mm)"},
    {"QPageSetupWidget", "Inches (in)", "Inci (in)"},
    {"QPageSetupWidget", "Points (pt)", "Poin (pt)"},
    {"QCupsJobWidget", "Job", "Pekerjaan"},
    {"QCupsJobWidget", "Job Control", "Kontrol Pekerjaan"},
    {"QCupsJobWidget", "Scheduled printing:", "Jadwal cetak:"},
    {"QCupsJobWidget", "Print Immediately", "Cetak Sekarang"},
    {"QCupsJobWidget", "Hold Indefinitely", "Tahan Dulu"},
    {"QCupsJobWidget", "Specific Time", "Waktu Tertentu"},
    {"QCupsJobWidget", "Day (06:00 to 17:59)", "Siang (06:00 sampai 17:59)"},
    {"QCupsJobWidget", "Night (18:00 to 05:59)", "Malam (18:00 sampai 05:59)"},
    {"QCupsJobWidget", "Second Shift (16:00 to 23:59)", "Shift Kedua (16:00 sampai 23:59)"},
    {"QCupsJobWidget", "Third Shift (00:00 to 07:59)", "Shift Ketiga (00:00 sampai 07:59)"},
    {"QCupsJobWidget", "Weekend (Saturday to Sunday)", "Akhir Pekan (Sabtu sampai Minggu)"},
    {"QCupsJobWidget", "Billing information:", "Informasi tagihan:"},
    {"QCupsJobWidget", "Job priority:", "Prioritas pekerjaan:"},
    {"QCupsJobWidget", "Banner Pages", "Halaman Sampul"},
    {"QCupsJobWidget", "Start:", "Awal:"},
    {"QCupsJobWidget", "End:", "Akhir:"},
    {"QCupsJobWidget", "None", "Tidak ada"},
    {"QCupsJobWidget", "Standard", "Standar"},
    {"QCupsJobWidget", "Unclassified", "Tidak Rahasia"},
    {"QCupsJobWidget", "Confidential", "Konfidensial"},
    {"QCupsJobWidget", "Classified", "Terbatas"},
    {"QCupsJobWidget", "Secret", "Rahasia"},
    {"QCupsJobWidget", "Top Secret", "Sangat Rahasia"},
};

// A translator that answers from memory instead of a loaded .qm file. The base class would find
// nothing without such a file, so both the lookup and the emptiness test are overridden.
class ToolkitTranslator : public QTranslator
{
public:
    ToolkitTranslator(QObject *parent) : QTranslator(parent)
    {
        // Indexes the table once, so each lookup is a single hash search instead of a walk through
        // the rows. If two rows had the same context and source, the later one would replace the
        // earlier.
        for (const Entry &e : kEntries)
            m_texts.insert(key(e.context, e.source), QString::fromUtf8(e.indonesian));
    }
    // The disambiguation and the plural count are ignored, so a text gets the same translation
    // whatever their values.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A missing entry yields a null QString, which tells Qt to try the next translator and
        // finally the source text. Returning the source here would end that search early.
        return context && source ? m_texts.value(key(context, source)) : QString();
    }
    // The base class reports empty when no file is loaded, and Qt then skips the language change
    // event on install. Answering false lets existing widgets hear of the new texts.
    bool isEmpty() const override { return false; }

private:
    // Used for both filling and searching, so the two can't disagree on the format.
    static QByteArray key(const char *context, const char *source)
    {
        // The separator is a control character that doesn't occur in the table's texts, so the
        // border stays clear: without it "ab" with "c" and "a" with "bc" would both become "abc".
        return QByteArray(context) + '\x1f' + QByteArray(source);
    }
    // Written only in the constructor and just read afterwards.
    QHash<QByteArray, QString> m_texts;
};

} // namespace

void installToolkitTranslation(QApplication &app)
{
    // One flag for the process, not one per application object.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The application doesn't take ownership on install, so the parent passed here is what keeps
    // the translator alive and deletes it with the application. This install has to come before
    // the one below, or the table would override Qt's wording.
    app.installTranslator(new ToolkitTranslator(&app));
    // Installed later, so searched first: Qt's own words win where they exist.
    auto *qt = new QTranslator(&app);
    // The locale is fixed to Indonesian whatever the system language is. Qt builds the file name
    // from the prefix, the "_" and the locale, trying names such as qtbase_id_ID and then
    // qtbase_id. If none loads, the translator is deleted at once rather than left as an unused
    // child of the application, and the table serves alone.
    if (qt->load(QLocale(QLocale::Indonesian, QLocale::Indonesia), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
}

} // namespace velto
