#include "views/settings/tab_pengaturan_identity_view.h"

#include "core/support/async.h"
#include "providers/app_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "core/network/server_endpoints.h"
#include "views/settings/tab_pengaturan_image_box.h"
#include "views/settings/tab_pengaturan_technical_card.h"
#include "widgets/card.h"
#include "widgets/chip.h"
#include "widgets/icons.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

using form_fields::labelled;
using form_fields::lineEdit;

namespace {

QString text(const QLineEdit *edit)
{
    return edit->text().trimmed();
}

QHBoxLayout *pair(QWidget *left, int leftStretch, QWidget *right, int rightStretch)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, leftStretch, Qt::AlignTop);
    row->addWidget(right, rightStretch, Qt::AlignTop);
    return row;
}

} // namespace

const QStringList &SchoolIdentityView::levels()
{
    static const QStringList list{QStringLiteral("SD / MI"), QStringLiteral("SMP / MTs"),
                                  QStringLiteral("SMA / MA"), QStringLiteral("SMK / MAK")};
    return list;
}

SchoolIdentityView::SchoolIdentityView(AppProvider &app, SettingsProvider &settings, QWidget *parent)
    : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("SchoolIdentityView"));
    QWidget *content = form_fields::scrollingPage(this, QStringLiteral("identityContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);

    column->addWidget(_buildHeader());
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(14);
    row1->addWidget(_buildProfilPokokCard(), 1);
    row1->addWidget(_buildDomisiliCard(), 1);
    column->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(14);
    row2->addWidget(_buildPimpinanCard(), 1);
    row2->addWidget(_buildKontakPortalCard(), 1);
    column->addLayout(row2);
    column->addWidget(_buildVisualBrandingSection());
    m_technical = new TechnicalSettingsCard(app, settings, content);
    m_technical->setObjectName(QStringLiteral("identityTechnicalCard"));
    column->addWidget(m_technical);
    column->addStretch(1);

    connect(&m_app, &AppProvider::changed, this, &SchoolIdentityView::onAppChanged);
    onAppChanged();
}

QWidget *SchoolIdentityView::_buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->addWidget(labels::sized(QStringLiteral("Pengaturan Identitas Sekolah"), labels::Size::display, labels::Weight::bold));
    auto *subtitle = form_fields::helperLabel(
        QStringLiteral("Konfigurasi data pokok institusi, pimpinan sekolah, domisili, serta format administrasi persuratan."));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    m_refresh = new QToolButton(header);
    m_refresh->setObjectName(QStringLiteral("identityRefreshButton"));
    m_refresh->setIcon(icons::tinted(icons::standard(QStyle::SP_BrowserReload), theme::palette().primary));
    m_refresh->setToolTip(QStringLiteral("Segarkan Data"));
    m_refresh->setAccessibleName(m_refresh->toolTip());
    m_refresh->setIconSize(QSize(20, 20));
    row->addWidget(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        detach(m_app.reloadSchoolProfile(), "[TabPengaturanView] reloadSchoolProfile");
    });

    m_save = new BusyButton(QStringLiteral("Simpan Perubahan"),
                            icons::tinted(icons::standard(QStyle::SP_DialogSaveButton), Qt::white), header);
    m_save->setObjectName(QStringLiteral("primaryButton"));
    theme::setRole(m_save, theme::Role::violet);
    row->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] {
        detach(_saveIdentitySettings(), "[TabPengaturanView] saveIdentity");
    });
    return header;
}

Card *SchoolIdentityView::_buildProfilPokokCard()
{
    auto *card = new Card(QStringLiteral("Profil Pokok Lembaga"));
    auto *c = card->contentLayout();
    c->setSpacing(10);
    _nameCtrl = lineEdit(QStringLiteral("SMP NEGERI 3 WANORU"));
    _nameCtrl->setObjectName(QStringLiteral("identityNameField"));
    _acronymCtrl = lineEdit(QStringLiteral("SMPN 3 WANORU"));
    c->addLayout(pair(labelled(QStringLiteral("NAMA RESMI SEKOLAH *"), _nameCtrl), 3,
                      labelled(QStringLiteral("SINGKATAN / AKRONIM"), _acronymCtrl), 2));

    m_levelBox = new QComboBox;
    m_levelBox->setObjectName(QStringLiteral("identityLevelBox"));
    m_levelBox->addItems(levels());
    m_statusBox = new QComboBox;
    m_statusBox->setObjectName(QStringLiteral("identityStatusBox"));
    m_statusBox->addItems({QStringLiteral("Negeri"), QStringLiteral("Swasta")});
    c->addLayout(pair(labelled(QStringLiteral("JENJANG PENDIDIKAN *"), m_levelBox), 1,
                      labelled(QStringLiteral("STATUS LEMBAGA *"), m_statusBox), 1));
    // Only a choice by the user replaces the value copied from the profile.
    connect(m_levelBox, &QComboBox::currentTextChanged, this, [this](const QString &value) {
        if (!m_showingValue) {
            m_schoolLevel = value;
            m_levelChosen = true;
        }
    });
    connect(m_statusBox, &QComboBox::currentTextChanged, this, [this](const QString &value) {
        if (!m_showingValue) {
            m_institutionStatus = value;
            m_statusChosen = true;
        }
    });
    showLevel();
    showStatus();

    _establishedYearCtrl = lineEdit(QStringLiteral("2010"));
    _taglineCtrl = lineEdit(QStringLiteral("Misal: Cerdas, Berkarakter, dan Berdaya Saing Global"));
    _taglineCtrl->setObjectName(QStringLiteral("identityTaglineField"));
    c->addLayout(pair(labelled(QStringLiteral("TAHUN BERDIRI"), _establishedYearCtrl), 1,
                      labelled(QStringLiteral("SLOGAN / VISI SINGKAT"), _taglineCtrl), 2));
    c->addStretch(1);
    return card;
}

Card *SchoolIdentityView::_buildDomisiliCard()
{
    auto *card = new Card(QStringLiteral("Domisili & Wilayah"));
    auto *c = card->contentLayout();
    c->setSpacing(10);
    _addressCtrl = lineEdit(QStringLiteral("Jl. Pendidikan No. 12, Wanoru"));
    _addressCtrl->setObjectName(QStringLiteral("identityAddressField"));
    c->addWidget(labelled(QStringLiteral("ALAMAT JALAN / LOKASI"), _addressCtrl));
    _villageCtrl = lineEdit(QStringLiteral("Desa Wanoru"));
    _villageCtrl->setObjectName(QStringLiteral("identityVillageField"));
    _districtCtrl = lineEdit(QStringLiteral("Wanoru"));
    _districtCtrl->setObjectName(QStringLiteral("identityDistrictField"));
    c->addLayout(pair(labelled(QStringLiteral("KELURAHAN / DESA"), _villageCtrl), 1,
                      labelled(QStringLiteral("KECAMATAN"), _districtCtrl), 1));
    _stateCtrl = lineEdit(QStringLiteral("Kabupaten Sumba Timur"));
    _stateCtrl->setObjectName(QStringLiteral("identityStateField"));
    _provinceCtrl = lineEdit(QStringLiteral("Nusa Tenggara Timur"));
    _provinceCtrl->setObjectName(QStringLiteral("identityProvinceField"));
    c->addLayout(pair(labelled(QStringLiteral("KABUPATEN / KOTA"), _stateCtrl), 1,
                      labelled(QStringLiteral("PROVINSI"), _provinceCtrl), 1));
    c->addStretch(1);
    return card;
}

Card *SchoolIdentityView::_buildPimpinanCard()
{
    auto *card = new Card(QStringLiteral("Pimpinan & Penandatangan Naskah"));
    auto *c = card->contentLayout();
    c->setSpacing(10);
    _principalNameCtrl = lineEdit(QStringLiteral("Drs. Yohanes Umbu, M.Pd."));
    _principalNipCtrl = lineEdit(QStringLiteral("196805121994031007"));
    c->addLayout(pair(labelled(QStringLiteral("NAMA KEPALA SEKOLAH / PIMPINAN"), _principalNameCtrl), 1,
                      labelled(QStringLiteral("NIP / NUPTK"), _principalNipCtrl), 1));
    _letterHeaderCtrl = form_fields::multiLineEdit(QStringLiteral("Teks kop surat resmi untuk pencetakan dokumen..."), 3);
    _letterHeaderCtrl->setObjectName(QStringLiteral("identityLetterHeaderField"));
    c->addWidget(labelled(QStringLiteral("HEADER / KOP NASKAH DINAS"), _letterHeaderCtrl));
    c->addStretch(1);
    return card;
}

Card *SchoolIdentityView::_buildKontakPortalCard()
{
    auto *card = new Card(QStringLiteral("Kontak & Portal Sekolah"));
    auto *c = card->contentLayout();
    c->setSpacing(10);
    const QColor iconColor = theme::palette().onSurfaceVariant;
    _phoneCtrl = lineEdit(QStringLiteral("08123456789"), icons::tinted(icons::standard(QStyle::SP_DialogHelpButton), iconColor));
    _phoneCtrl->setObjectName(QStringLiteral("identityPhoneField"));
    _emailCtrl = lineEdit(QStringLiteral("info@smpn3wanoru.sch.id"),
                          icons::tinted(icons::standard(QStyle::SP_FileDialogDetailedView), iconColor));
    _emailCtrl->setObjectName(QStringLiteral("identityEmailField"));
    c->addLayout(pair(labelled(QStringLiteral("NOMOR TELEPON / WHATSAPP"), _phoneCtrl), 1,
                      labelled(QStringLiteral("EMAIL RESMI"), _emailCtrl), 1));

    _subdomainCtrl = lineEdit(QString());
    auto *subdomainRow = new QWidget;
    auto *sub = new QHBoxLayout(subdomainRow);
    sub->setContentsMargins(0, 0, 0, 0);
    sub->setSpacing(0);
    sub->addWidget(_subdomainCtrl, 1);
    auto *domain = labels::plain(server_endpoints::portalDomain());
    domain->setObjectName(QStringLiteral("portalDomain"));
    theme::setRole(domain, theme::Role::affix);
    sub->addWidget(domain);
    _customDomainCtrl = lineEdit(QStringLiteral("smpn3wanoru.sch.id"),
                                 icons::tinted(icons::standard(QStyle::SP_FileLinkIcon), iconColor));
    c->addLayout(pair(labelled(QStringLiteral("SUBDOMAIN SISTEM"), subdomainRow), 1,
                      labelled(QStringLiteral("DOMAIN KHUSUS (CUSTOM DOMAIN)"), _customDomainCtrl,
                               QStringLiteral("Dibutuhkan konfigurasi CNAME DNS ke server Velto")),
                      1));
    c->addStretch(1);
    return card;
}

QWidget *SchoolIdentityView::_buildVisualBrandingSection()
{
    auto *card = new Card(QStringLiteral("Identitas Visual & Branding Sekolah"));
    card->addHeaderWidget(new Pill(QStringLiteral("Format: PNG / JPG / ICO"), theme::palette().violet));
    auto *c = card->contentLayout();
    c->addWidget(form_fields::helperLabel(QStringLiteral(
        "Unggah logo resmi sekolah, lambang daerah kabupaten/pemda untuk naskah kop dinas, serta favicon portal web.")));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_schoolLogo = new ImageUploadBox(QStringLiteral("Logo Sekolah"),
                                      QStringLiteral("Digunakan di profil web, rapor, & kartu pelajar."),
                                      QStyle::SP_FileDialogContentsView);
    m_schoolLogo->setObjectName(QStringLiteral("identitySchoolLogoBox"));
    m_regencyLogo = new ImageUploadBox(QStringLiteral("Logo Kabupaten / Pemda"),
                                       QStringLiteral("Digunakan pada kop surat naskah dinas kedinasan."),
                                       QStyle::SP_FileDialogContentsView);
    m_regencyLogo->setObjectName(QStringLiteral("identityRegencyLogoBox"));
    m_favicon = new ImageUploadBox(QStringLiteral("Favicon Portal"),
                                   QStringLiteral("Ikon tab browser dan shortcut aplikasi sekolah."),
                                   QStyle::SP_DriveNetIcon);
    m_favicon->setObjectName(QStringLiteral("identityFaviconBox"));
    row->addWidget(m_schoolLogo, 1);
    row->addWidget(m_regencyLogo, 1);
    row->addWidget(m_favicon, 1);
    c->addLayout(row);
    return card;
}

void SchoolIdentityView::onAppChanged()
{
    // Filled once per opening; later changes never overwrite what is typed.
    if (!m_isPopulated && m_app.school()) {
        _populateSchool(*m_app.school());
        m_isPopulated = true;
    }
}

void SchoolIdentityView::showLevel()
{
    m_showingValue = true;
    m_levelBox->setCurrentText(levels().contains(m_schoolLevel) ? m_schoolLevel : QStringLiteral("SMP / MTs"));
    m_showingValue = false;
}

void SchoolIdentityView::showStatus()
{
    m_showingValue = true;
    m_statusBox->setCurrentText(m_institutionStatus.toLower() == QLatin1String("swasta") ? QStringLiteral("Swasta")
                                                                                         : QStringLiteral("Negeri"));
    m_showingValue = false;
}

void SchoolIdentityView::_populateSchool(const SchoolModel &school)
{
    _nameCtrl->setText(school.name);
    _acronymCtrl->setText(school.acronym.value_or(QString()));
    m_schoolLevel = school.level.value_or(QStringLiteral("SMP / MTs"));
    m_institutionStatus = school.statusLembaga.value_or(QStringLiteral("Negeri"));
    showLevel();
    showStatus();
    _establishedYearCtrl->setText(school.establishedYear.value_or(QString()));
    _taglineCtrl->setText(school.tagline.value_or(QString()));
    _addressCtrl->setText(school.address.value_or(QString()));
    _villageCtrl->setText(school.village.value_or(QString()));
    _districtCtrl->setText(school.district.value_or(QString()));
    _stateCtrl->setText(school.state.value_or(QString()));
    _provinceCtrl->setText(school.province.value_or(QString()));
    _principalNameCtrl->setText(school.principalName.value_or(QString()));
    _principalNipCtrl->setText(school.principalNip.value_or(QString()));
    _letterHeaderCtrl->setPlainText(school.letterHeader ? *school.letterHeader : school.kopLine1.value_or(QString()));
    _phoneCtrl->setText(school.phone.value_or(QString()));
    _emailCtrl->setText(school.email.value_or(QString()));
    _subdomainCtrl->setText(school.subdomain.value_or(QString()));
    _customDomainCtrl->setText(school.customDomain.value_or(QString()));
    m_schoolLogo->setAddress(school.logoUrl);
    m_regencyLogo->setAddress(school.regencyLogoUrl);
    m_favicon->setAddress(school.faviconUrl);
}

SchoolModel SchoolIdentityView::formModel(const std::optional<SchoolModel> &current) const
{
    SchoolModel m;
    m.id = current ? current->id : 1;
    const QString name = text(_nameCtrl);
    m.name = !name.isEmpty() ? name : current ? current->name : AppProvider::unnamedSchool;
    m.schoolCode = current ? current->schoolCode : std::nullopt;
    m.website = current ? current->website : std::nullopt;
    m.apiToken = current ? current->apiToken : std::nullopt;
    m.acronym = text(_acronymCtrl);
    m.subdomain = text(_subdomainCtrl);
    m.customDomain = text(_customDomainCtrl);
    m.establishedYear = text(_establishedYearCtrl);
    m.tagline = text(_taglineCtrl);
    m.address = text(_addressCtrl);
    m.village = text(_villageCtrl);
    m.district = text(_districtCtrl);
    m.state = text(_stateCtrl);
    m.province = text(_provinceCtrl);
    m.phone = text(_phoneCtrl);
    m.email = text(_emailCtrl);
    m.principalName = text(_principalNameCtrl);
    m.principalNip = text(_principalNipCtrl);
    // Without a profile the drop-downs only show their fallbacks; those are
    // no value of the school's until the user picks one.
    m.level = (current || m_levelChosen) ? std::optional<QString>(m_schoolLevel) : std::nullopt;
    m.statusLembaga = (current || m_statusChosen) ? std::optional<QString>(m_institutionStatus) : std::nullopt;
    m.logoUrl = m_schoolLogo->address();
    m.regencyLogoUrl = m_regencyLogo->address();
    m.faviconUrl = m_favicon->address();
    const QString header = _letterHeaderCtrl->toPlainText().trimmed();
    m.kopLine1 = header;
    m.letterHeader = header;
    // The form has no second letterhead line: keep the stored one.
    m.kopLine2 = current ? current->kopLine2 : std::nullopt;
    return m;
}

void SchoolIdentityView::refreshSaveButton()
{
    m_save->setBusy(m_isSavingIdentity);
}

QCoro::Task<> SchoolIdentityView::_saveIdentitySettings()
{
    if (m_isSavingIdentity)
        co_return;
    m_isSavingIdentity = true;
    refreshSaveButton();
    QPointer<SchoolIdentityView> self(this);
    AppProvider &app = m_app;
    const SchoolModel model = formModel(app.school());
    const Outcome saved = co_await app.updateSchoolProfileOutcome(model);
    if (!self)
        co_return;
    m_isSavingIdentity = false;
    refreshSaveButton();
    // The busy button gave its focus away; it takes it back rather than
    // leaving the school name selected.
    m_save->setFocus(Qt::OtherFocusReason);
    if (!saved)
        showSnackbar(this, saved.failureText(QStringLiteral("menyimpan pengaturan identitas")), SnackbarKind::Failure,
                     8000);
    else if (saved.waitsForServer())
        showSnackbar(this, saved.message, SnackbarKind::Warning, 8000);
    else
        showSnackbar(this, saved.text(QString(), QStringLiteral("Pengaturan identitas sekolah berhasil disimpan!")),
                     SnackbarKind::Success);
}

} // namespace velto
