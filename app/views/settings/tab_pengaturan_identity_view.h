/*
 * Declares a form widget that collects a school's profile from text fields, two combo boxes and
 * three image boxes. Separate builders make the cards, and the inputs are kept as member pointers
 * so that the private helpers and formModel() can share the same widgets. formModel() takes the
 * current profile as an optional, so it can be asked for a model when there is none yet. Level and
 * status are also kept as strings beside their boxes.
 */
#pragma once

// The settings tab's school identity view: four profile cards, the image
// section and the technical settings card; saves through
// AppProvider::updateSchoolProfile.

#include "models/school_model.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

// Forward declarations are enough here, because these types appear only as pointers or references.
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace velto {

class AppProvider;
class BusyButton;
class Card;
class ImageUploadBox;
class SettingsProvider;
class TechnicalSettingsCard;

class SchoolIdentityView : public QWidget
{
    Q_OBJECT
public:
    static const QStringList &levels();

    SchoolIdentityView(AppProvider &app, SettingsProvider &settings, QWidget *parent = nullptr);

    bool isPopulated() const { return m_isPopulated; }

    // The profile the form describes, over the current one.
    SchoolModel formModel(const std::optional<SchoolModel> &current) const;

private:
    void _populateSchool(const SchoolModel &school);
    // The view can be destroyed while this coroutine is suspended, so members must not be touched
    // after a co_await unless the view is known to exist.
    QCoro::Task<> _saveIdentitySettings();
    QHBoxLayout *_buildHeader(QWidget *page);
    Card *_buildProfilPokokCard(QWidget *parent);
    Card *_buildDomisiliCard(QWidget *parent);
    Card *_buildPimpinanCard(QWidget *parent);
    Card *_buildKontakPortalCard(QWidget *parent);
    QWidget *_buildVisualBrandingSection(QWidget *parent);
    void onAppChanged();
    void refreshSaveButton();
    void showLevel();
    void showStatus();

    // Held by reference and not owned: the provider must outlive the view.
    AppProvider &m_app;
    QLineEdit *_nameCtrl = nullptr;
    QLineEdit *_acronymCtrl = nullptr;
    QLineEdit *_establishedYearCtrl = nullptr;
    QLineEdit *_taglineCtrl = nullptr;
    QLineEdit *_addressCtrl = nullptr;
    QLineEdit *_villageCtrl = nullptr;
    QLineEdit *_districtCtrl = nullptr;
    QLineEdit *_stateCtrl = nullptr;
    QLineEdit *_provinceCtrl = nullptr;
    QLineEdit *_principalNameCtrl = nullptr;
    QLineEdit *_principalNipCtrl = nullptr;
    QPlainTextEdit *_letterHeaderCtrl = nullptr;
    QLineEdit *_phoneCtrl = nullptr;
    QLineEdit *_emailCtrl = nullptr;
    QLineEdit *_subdomainCtrl = nullptr;
    QLineEdit *_customDomainCtrl = nullptr;
    QComboBox *m_levelBox = nullptr;
    QComboBox *m_statusBox = nullptr;
    ImageUploadBox *m_schoolLogo = nullptr;
    ImageUploadBox *m_regencyLogo = nullptr;
    ImageUploadBox *m_favicon = nullptr;
    BusyButton *m_save = nullptr;
    QToolButton *m_refresh = nullptr;
    TechnicalSettingsCard *m_technical = nullptr;

    // Starting values, so level and status hold text from construction on.
    QString m_schoolLevel = QStringLiteral("SMP / MTs");
    QString m_institutionStatus = QStringLiteral("Negeri");
    bool m_isSavingIdentity = false;
    bool m_isPopulated = false;
    bool m_showingValue = false;
    // The user picked a level or status (not only the drop-down's fallback).
    bool m_levelChosen = false;
    bool m_statusChosen = false;
};

} // namespace velto
