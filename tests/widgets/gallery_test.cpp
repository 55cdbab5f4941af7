/*
 * Builds one window out of the kit's widgets in several states, then checks that the visible ones
 * lie inside it and that ribbon buttons are wide enough for their text. The content is stacked in
 * a column of title bar, ribbon and a row of two cards, and a snackbar is shown on the window
 * last. The event loop runs before anything is measured, since positions and widths are settled by
 * the layouts. The picture is taken at the end, so it shows the state that was checked.
 */
#include "widget_fixture.h"

#include "support/await.h"
#include "widgets/card.h"
#include "widgets/chip.h"
#include "widgets/icons.h"
#include "widgets/ribbon_button.h"
#include "widgets/snackbar_host.h"
#include "widgets/switch.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Every kit widget in one window. Set VELTO_SCREENSHOT_DIR to keep a picture
// of it for a look by eye.
TEST_F(WidgetTest, GalleryLaysOutEveryWidgetInsideTheWindow)
{
    const theme::Palette &p = theme::palette();
    window->resize(1100, 640);
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBar = new QWidget;
    titleBar->setAutoFillBackground(true);
    titleBar->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(theme::css(p.primary)));
    auto *titleRow = new QHBoxLayout(titleBar);
    auto *chip = new Chip(QStringLiteral("⚠️ Sisa 5 Hari!"));
    chip->setColor(p.amber);
    chip->setGlow(true);
    chip->setFilled(true);
    titleRow->addWidget(chip);
    auto *title = new QLabel(QStringLiteral("Velto Desktop - SMA Negeri 1 [Tata Kelola Administrasi & Persuratan Sekolah]"));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
    // The stretch of 1 gives the title the spare width, while the chip keeps the size it asks for.
    titleRow->addWidget(title, 1);
    column->addWidget(titleBar);

    auto *ribbon = new QWidget;
    ribbon->setStyleSheet(QStringLiteral("background: white;"));
    auto *ribbonRow = new QHBoxLayout(ribbon);
    auto *nav = new RibbonGroup(QStringLiteral("Navigasi 50 Surat"));
    // Without an action this button is disabled. The next one gets an empty lambda just to be
    // enabled, so both looks appear side by side.
    nav->addButton(icons::standard(QStyle::SP_ArrowBack), QStringLiteral("Hal. Sblmnya"));
    nav->addButton(icons::standard(QStyle::SP_ArrowForward), QStringLiteral("Hal. Berikut"), [] {});
    ribbonRow->addWidget(nav);
    ribbonRow->addWidget(RibbonGroup::divider());
    auto *print = new RibbonGroup(QStringLiteral("Penyaringan & Cetak"));
    print->addButton(icons::standard(QStyle::SP_FileDialogContentsView), QStringLiteral("Filter Surat"), [] {});
    print->addButton(icons::standard(QStyle::SP_DialogSaveButton), QStringLiteral("Cetak Agenda"), [] {});
    ribbonRow->addWidget(print);
    // Takes up the free width, which pushes the refresh button to the right edge.
    ribbonRow->addStretch(1);
    ribbonRow->addWidget(new RibbonButton(icons::standard(QStyle::SP_BrowserReload), QStringLiteral("Segarkan"), [] {}));
    column->addWidget(ribbon);

    auto *body = new QWidget;
    auto *cards = new QHBoxLayout(body);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(16);
    auto *alerts = new Card(QStringLiteral("Push Notification Alert Tagihan"));
    alerts->setAccent(theme::Tone::violet);
    alerts->addHeaderWidget(new Pill(QStringLiteral("● Notifikasi Perangkat Aktif"), p.violet));
    auto *sw = new Switch(QStringLiteral("Aktifkan peringatan"));
    sw->setChecked(true);
    alerts->contentLayout()->addWidget(sw);
    auto *days = new QHBoxLayout;
    for (const char *d : {"H-3", "H-7", "H-14", "H-30"}) {
        auto *c = new Chip(QString::fromUtf8(d));
        c->setCheckable(true);
        c->setColor(p.violet);
        // QByteArray compares the characters; comparing the two C strings directly would compare
        // addresses. Just the "H-7" chip is checked, so the row shows both states.
        c->setChecked(QByteArray(d) == "H-7");
        days->addWidget(c);
    }
    days->addStretch(1);
    alerts->contentLayout()->addLayout(days);
    alerts->contentLayout()->addStretch(1);
    // Both cards have stretch 1. Of 1100 pixels, the two side margins and the gap of 16 each leave
    // 1052, so each card gets 526 as long as the contents allow it.
    cards->addWidget(alerts, 1);

    auto *form = new Card(QStringLiteral("Profil Pokok Lembaga"));
    form->addHeaderWidget(new Pill(QStringLiteral("LUNAS"), p.success));
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Nama sekolah"));
    form->contentLayout()->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Simpan")));
    auto *outlined = new QPushButton(QStringLiteral("Batal"));
    theme::setRole(outlined, theme::Role::outlined);
    buttons->addWidget(outlined);
    auto *danger = new QPushButton(QStringLiteral("Hapus"));
    theme::setRole(danger, theme::Role::danger);
    buttons->addWidget(danger);
    form->contentLayout()->addLayout(buttons);
    auto *off = new Switch(QStringLiteral("Nonaktif"));
    // Disabled and unchecked, as a contrast to the checked switch in the other card.
    off->setEnabled(false);
    form->contentLayout()->addWidget(off);
    form->contentLayout()->addStretch(1);
    cards->addWidget(form, 1);
    column->addWidget(body, 1);

    Snackbar s;
    s.text = QStringLiteral("Gagal sinkronisasi: Sesi berakhir (401). Silakan login ulang.");
    s.kind = SnackbarKind::Failure;
    // Without a time limit the snackbar cannot run out before the checks and the picture.
    s.durationMs = Snackbar::UntilDismissed;
    s.actionLabel = QStringLiteral("Login Ulang");
    s.action = [] {};
    showSnackbar(window.get(), s);
    test::spin(50);

    // The search goes through children at all depths, so parts inside cards and buttons are
    // checked too, against the window and not against their own parent.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // A hidden widget may never have been laid out, so its geometry says nothing.
        if (!w->isVisible())
            continue;
        // Moves the widget's top left corner into window coordinates and keeps its size. Touching
        // the window's edge still counts as inside.
        const QRect inWindow(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << w->metaObject()->className();
    }
    for (auto *button : window->findChildren<RibbonButton *>()) {
        // Measures the text as a single line; a narrower button would have to cut it off.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
    }

    const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        // The checks above do not stop the test, so the picture is saved even when one of them has
        // failed, which is when it helps most.
        EXPECT_TRUE(window->grab().save(QDir(QString::fromUtf8(dir)).filePath("widget_gallery.png")));
    }
}

} // namespace
