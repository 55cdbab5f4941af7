/*
 * Shows a modal catalogue of the provider's templates, narrowed by a search text and a category,
 * and hands the chosen one to the caller. The constructor builds the widgets and wires the
 * signals, and from then on refresh() alone brings model, filters, count and busy state into line
 * with the provider and the hooks. Typing, choosing a category, starting a download and the
 * provider's changed signal all lead there. The choice runs the other way: the list view reports
 * an index, the model turns it into a template, and the apply hook receives it once the dialog has
 * been accepted.
 */
#include "views/letters/template_catalog_dialog.h"

#include "providers/letter_provider.h"
#include "views/letters/letter_list_models.h"
#include "views/letters/letter_list_views.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The catalogue's list: tiles that apply on click, Enter or Space.
class CatalogListView : public QListView
{
public:
    using QListView::QListView;
    // Set by the dialog after construction. While it is empty, clicks and keys get only the plain
    // QListView behaviour.
    std::function<void(const QModelIndex &)> onActivate;

protected:
    // A click applies a template on its tile's button only.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The button's rectangle comes from the delegate and depends on the tile's active state,
        // so the hit test must pass the same role data. A click elsewhere on the tile does nothing
        // more than the base class does.
        const QModelIndex index = indexAt(event->position().toPoint());
        const bool onButton = index.isValid() && event->button() == Qt::LeftButton
            && TemplateTileDelegate::buttonRect(visualRect(index), font(), index.data(letter_roles::Active).toBool())
                   .contains(event->position().toPoint());
        // The view finishes its own release handling before the callback, which may close the
        // dialog.
        QListView::mouseReleaseEvent(event);
        if (onButton && onActivate)
            onActivate(index);
    }

    // Returning without the base call keeps Enter from travelling on to QDialog, which would press
    // its default button. With no current tile the key takes the normal route.
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            && currentIndex().isValid() && onActivate) {
            onActivate(currentIndex());
            return;
        }
        QListView::keyPressEvent(event);
    }
};

} // namespace

// The letter provider is held by reference and must outlive the dialog. The hooks are moved into
// the member, so the body reads m_hooks and not the emptied parameter.
TemplateCatalogDialog::TemplateCatalogDialog(LetterProvider &letters, Hooks hooks, QWidget *parent)
    : QDialog(parent), m_letters(letters), m_hooks(std::move(hooks))
{
    const auto &pal = theme::palette();
    setObjectName(QStringLiteral("templateCatalogDialog"));
    setWindowTitle(QStringLiteral("Katalog Template Surat Resmi"));
    setAccessibleName(QStringLiteral("Katalog Template Surat Resmi"));
    setModal(true);
    resize(820, 540);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(icons::tinted(icons::standard(QStyle::SP_DirOpenIcon), pal.violet).pixmap(28, 28));
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    auto *title = labels::plain(QStringLiteral("Katalog Template Surat Resmi"));
    labels::setSize(title, labels::Size::titleLarge, labels::Weight::bold);
    titles->addWidget(title);
    m_count = form_fields::helperLabel(QString());
    m_count->setObjectName(QStringLiteral("catalogCount"));
    titles->addWidget(m_count);
    head->addLayout(titles, 1);
    m_download = new BusyButton(QString(), icons::tinted(icons::standard(QStyle::SP_BrowserReload), pal.violet));
    m_download->setBusyText(QString());
    m_download->setRingColor(pal.violet);
    m_download->setObjectName(QStringLiteral("catalogDownload"));
    m_download->setToolTip(QStringLiteral("Sinkronkan Ulang Template dari Server"));
    m_download->setAccessibleName(QStringLiteral("Sinkronkan Ulang Template dari Server"));
    m_download->setIconSize(QSize(20, 20));
    theme::setRole(m_download, theme::Role::text);
    m_download->setMinimumSize(36, 32);
    head->addWidget(m_download);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("catalogClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Tutup"));
    close->setAccessibleName(QStringLiteral("Tutup katalog"));
    head->addWidget(close);
    column->addLayout(head);

    auto *filters = new QHBoxLayout;
    m_search = form_fields::lineEdit(QStringLiteral("Cari nama surat atau template..."),
                                     icons::standard(QStyle::SP_FileDialogContentsView));
    m_search->setObjectName(QStringLiteral("catalogSearch"));
    m_search->setAccessibleName(QStringLiteral("Cari nama surat atau template"));
    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("catalogCategory"));
    m_category->setAccessibleName(QStringLiteral("Kategori template"));
    m_category->setMinimumWidth(220);
    filters->addWidget(m_search, 1);
    filters->addWidget(m_category);
    column->addLayout(filters);

    m_model = new TemplateGroupModel(this);
    m_model->setActiveRule(m_hooks.isActive);
    auto *list = new CatalogListView;
    // The member has the base type, so the local pointer is kept to reach onActivate below.
    m_list = list;
    m_list->setObjectName(QStringLiteral("catalogList"));
    m_list->setAccessibleName(QStringLiteral("Daftar template"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TemplateTileDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    column->addWidget(m_list, 1);
    m_empty = labels::plain(QStringLiteral("Tidak ada template yang cocok."));
    m_empty->setObjectName(QStringLiteral("catalogEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // List and message have the same stretch and refresh() shows one of them at a time, so the
    // message takes over the list's space.
    column->addWidget(m_empty, 1);

    const auto applyAt = [this](const QModelIndex &index) {
        const auto t = m_model->templateAt(index);
        // An index without a template leaves the dialog open.
        if (!t)
            return;
        accept();
        if (m_hooks.apply)
            m_hooks.apply(*t);
    };
    list->onActivate = applyAt;
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // textEdited and activated fire for user input only, so values set by code cannot start
    // another refresh.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &) { refresh(); });
    connect(m_category, &QComboBox::activated, this, [this](int) { refresh(); });
    connect(m_download, &QPushButton::clicked, this, [this] {
        if (m_hooks.download)
            m_hooks.download();
        // Shows the busy state as soon as the hook has started the download. Its end appears at a
        // later refresh.
        refresh();
    });
    connect(&m_letters, &LetterProvider::changed, this, &TemplateCatalogDialog::refresh);

    refresh();
}

void TemplateCatalogDialog::refresh()
{
    const QList<TemplateModel> &all = m_letters.templates();
    // This runs on every keystroke, so the model is given the list again only when it differs.
    if (all != m_model->templates())
        m_model->setTemplates(all);
    // Counts all templates, not the matches: with 30 loaded and 2 matching, it still says 30.
    m_count->setText(QStringLiteral("Dikelompokkan berdasarkan kategori tata naskah dinas (") + QString::number(all.size())
                     + QStringLiteral(" template)"));
    {
        const QSignalBlocker block(m_category);
        // The choice is read before clear() can lose it. On the first run the box is empty and all
        // categories are chosen.
        const QString chosen = m_category->currentText().isEmpty() ? TemplateGroupModel::allCategories
                                                                    : m_category->currentText();
        const QStringList choices = m_model->categoryChoices();
        QStringList shown;
        for (int i = 0; i < m_category->count(); ++i)
            shown << m_category->itemText(i);
        if (shown != choices) {
            m_category->clear();
            m_category->addItems(choices);
        }
        // A category that has vanished gives index -1, which becomes 0, the first entry.
        m_category->setCurrentIndex(std::max(0, int(choices.indexOf(chosen))));
    }
    // Must follow the category update, so that the filter uses the entry the box now shows.
    m_model->setFilter(m_search->text(), m_category->currentText());
    m_model->refreshActive();
    const bool any = m_model->keptCount() > 0;
    m_list->setVisible(any);
    m_empty->setVisible(!any);
    m_download->setBusy(m_hooks.isDownloading && m_hooks.isDownloading());
}

} // namespace velto
