#pragma once

// The template catalogue: every local template grouped by category, with its
// own search and category filter (fresh at each opening), applying one to
// the editor and downloading the templates again.

#include "models/template_model.h"

#include <QCoroTask>
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;

namespace velto {

class BusyButton;
class LetterProvider;
class TemplateGroupModel;

class TemplateCatalogDialog : public QDialog
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<bool(const TemplateModel &)> isActive;
        std::function<void(const TemplateModel &)> apply;
        std::function<void()> download;
        std::function<bool()> isDownloading;
    };

    TemplateCatalogDialog(LetterProvider &letters, Hooks hooks, QWidget *parent = nullptr);

    // Re-reads the list, the active template and the download state.
    void refresh();

private:
    LetterProvider &m_letters;
    Hooks m_hooks;
    TemplateGroupModel *m_model = nullptr;
    QLabel *m_count = nullptr;
    BusyButton *m_download = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_category = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace velto
