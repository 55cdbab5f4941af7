/*
 * Builds the school identity form, fills it from the stored profile and saves it back through
 * AppProvider. The constructor creates the header, the cards and the image boxes first, because
 * filling writes to controls in several of them. The profile is copied in once, when it becomes
 * available, and from then on the controls hold the user's edits. A save turns them into a new
 * SchoolModel, taking some values the form does not show from the current profile, and waits for
 * the result in a coroutine. The drop-downs keep their real values in separate members, as the
 * boxes can show a fallback.
 */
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

using form_fields::lineEdit;

namespace {

// Spaces at the ends are dropped, so a field holding only spaces counts as empty in formModel.
QString text(const QLineEdit *edit)
{
    return edit->text().trimmed();
}

// Makes a captioned line edit and stores it in the caller's member through the edit reference. The
// callback captures its surroundings by reference, so it has to run before labelledColumn returns.
// A null name leaves the object name unset here.
QVBoxLayout *lineField(QWidget *parent, const QString &caption, QLineEdit *&edit, const QString &hint,
                       const char *name = nullptr, const QIcon &icon = {}, const QString &helperText = {})
{
    // A column of the card's own layout: a container widget per field costs
    // a polish and a layout of its own.
    return form_fields::labelledColumn(caption, [&](QWidget *column) {
        edit = lineEdit(hint, icon, column);
        if (name)
            edit->setObjectName(QLatin1String(name));
        return edit;
    }, helperText, parent);
}

// Two columns side by side, each as tall as its own fields, at the top.
QHBoxLayout *pair(QLayout *left, int leftStretch, QLayout *right, int rightStretch)
{
    // The stretches share out the width: with 3 and 2, a row of 512 less the 12 of spacing splits
    // into about 300 and 200, as long as the minimum widths allow it. The row has no parent until
    // the caller adds it to a layout.
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    left->setAlignment(Qt::AlignTop);
    right->setAlignment(Qt::AlignTop);
    row->addLayout(left, leftStretch);
    row->addLayout(right, rightStretch);
    return row;
}

} // namespace

// The entries are both what the box shows and what a choice saves. showLevel looks for the
// profile's level among them by exact text, so a different spelling there is treated as unknown.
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
    // The page fills the whole view with its own background: the view's
    // fill under it would be a second full-size fill on every paint.
    content->parentWidget()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);

    // Every part is made inside the page: one moved in later is re-styled.
    column->addLayout(_buildHeader(content));
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(14);
    column->addLayout(row1);
    row1->addWidget(_buildProfilPokokCard(content), 1);
    row1->addWidget(_buildDomisiliCard(content), 1);
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(14);
    column->addLayout(row2);
    row2->addWidget(_buildPimpinanCard(content), 1);
    row2->addWidget(_buildKontakPortalCard(content), 1);
    column->addWidget(_buildVisualBrandingSection(content));
    m_technical = new TechnicalSettingsCard(app, settings, content);
    m_technical->setObjectName(QStringLiteral("identityTechnicalCard"));
    column->addWidget(m_technical);
    column->addStretch(1);

    connect(&m_app, &AppProvider::changed, this, &SchoolIdentityView::onAppChanged);
    // The profile may have been loaded before this view connected, so the first fill is tried by
    // hand. It has to come after the fields and image boxes exist.
    onAppChanged();
}

// header is the page itself, used as parent for the labels and buttons; the row gets no widget of
// its own. The caller has to add the returned layout to the page.
QHBoxLayout *SchoolIdentityView::_buildHeader(QWidget *header)
{
    // A row of the page's layout, with the style's spacing rather than the page's.
    // Asked once: asking the style about the page before its polish styles it
    // an extra time on every visit.
    static const int across = header->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, header);
    static const int down = header->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, header);
    auto *row = new QHBoxLayout;
    row->setSpacing(across);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(down);
    row->addLayout(texts, 1);
    texts->addWidget(labels::sized(QStringLiteral("Pengaturan Identitas Sekolah"), labels::Size::display, labels::Weight::bold,
                                   theme::Tone::none, header));
    auto *subtitle = form_fields::helperLabel(
        QStringLiteral("Konfigurasi data pokok institusi, pimpinan sekolah, domisili, serta format administrasi persuratan."),
        header);
    texts->addWidget(subtitle);

    m_refresh = new QToolButton(header);
    m_refresh->setObjectName(QStringLiteral("identityRefreshButton"));
    m_refresh->setIcon(icons::tinted(icons::standard(QStyle::SP_BrowserReload), theme::palette().primary));
    m_refresh->setToolTip(QStringLiteral("Segarkan Data"));
    m_refresh->setAccessibleName(m_refresh->toolTip());
    m_refresh->setIconSize(QSize(20, 20));
    row->addWidget(m_refresh);
    // The click does not wait for the reload. A form that is already filled keeps its contents,
    // because onAppChanged copies the profile in just once.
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
    return row;
}

// The drop-downs need more care than the text fields: their values live in m_schoolLevel and
// m_institutionStatus, and the boxes merely show them.
Card *SchoolIdentityView::_buildProfilPokokCard(QWidget *parent)
{
    auto *card = new Card(QStringLiteral("Profil Pokok Lembaga"), parent);
    auto *c = card->contentLayout();
    c->setSpacing(10);
    QLayout *name = lineField(card, QStringLiteral("NAMA RESMI SEKOLAH *"), _nameCtrl, QStringLiteral("SMP NEGERI 3 WANORU"),
                              "identityNameField");
    QLayout *acronym = lineField(card, QStringLiteral("SINGKATAN / AKRONIM"), _acronymCtrl, QStringLiteral("SMPN 3 WANORU"));
    c->addLayout(pair(name, 3, acronym, 2));

    QLayout *level = form_fields::labelledColumn(QStringLiteral("JENJANG PENDIDIKAN *"), [this](QWidget *column) {
        m_levelBox = new QComboBox(column);
        m_levelBox->setObjectName(QStringLiteral("identityLevelBox"));
        m_levelBox->addItems(levels());
        return m_levelBox;
    }, {}, card);
    QLayout *status = form_fields::labelledColumn(QStringLiteral("STATUS LEMBAGA *"), [this](QWidget *column) {
        m_statusBox = new QComboBox(column);
        m_statusBox->setObjectName(QStringLiteral("identityStatusBox"));
        m_statusBox->addItems({QStringLiteral("Negeri"), QStringLiteral("Swasta")});
        return m_statusBox;
    }, {}, card);
    c->addLayout(pair(level, 1, status, 1));
    // Only a choice by the user replaces the value copied from the profile.
    connect(m_levelBox, &QComboBox::currentTextChanged, this, [this](const QString &value) {
        // m_showingValue is set while showLevel moves the box. Without this test, a profile with
        // the level "SLB", which the list lacks, could have it replaced by the displayed "SMP /
        // MTs" and lose it on the next save.
        if (!m_showingValue) {
            m_schoolLevel = value;
            m_levelChosen = true;
        }
    });
    connect(m_statusBox, &QComboBox::currentTextChanged, this, [this](const QString &value) {
        // The same guard for the status: a stored "SWASTA" is shown as "Swasta" but keeps its
        // spelling until the user picks another entry.
        if (!m_showingValue) {
            m_institutionStatus = value;
            m_statusChosen = true;
        }
    });
    showLevel();
    showStatus();

    QLayout *year = lineField(card, QStringLiteral("TAHUN BERDIRI"), _establishedYearCtrl, QStringLiteral("2010"));
    QLayout *tagline = lineField(card, QStringLiteral("SLOGAN / VISI SINGKAT"), _taglineCtrl,
                                 QStringLiteral("Misal: Cerdas, Berkarakter, dan Berdaya Saing Global"),
                                 "identityTaglineField");
    c->addLayout(pair(year, 1, tagline, 2));
    // Takes the spare height when the neighbouring card is taller, which keeps the fields at the
    // top.
    c->addStretch(1);
    return card;
}

Card *SchoolIdentityView::_buildDomisiliCard(QWidget *parent)
{
    auto *card = new Card(QStringLiteral("Domisili & Wilayah"), parent);
    auto *c = card->contentLayout();
    c->setSpacing(10);
    c->addLayout(lineField(card, QStringLiteral("ALAMAT JALAN / LOKASI"), _addressCtrl,
                           QStringLiteral("Jl. Pendidikan No. 12, Wanoru"), "identityAddressField"));
    QLayout *village = lineField(card, QStringLiteral("KELURAHAN / DESA"), _villageCtrl, QStringLiteral("Desa Wanoru"),
                                 "identityVillageField");
    QLayout *district = lineField(card, QStringLiteral("KECAMATAN"), _districtCtrl, QStringLiteral("Wanoru"),
                                  "identityDistrictField");
    c->addLayout(pair(village, 1, district, 1));
    // state holds the regency or city here; the province has its own field beside it.
    QLayout *state = lineField(card, QStringLiteral("KABUPATEN / KOTA"), _stateCtrl,
                               QStringLiteral("Kabupaten Sumba Timur"), "identityStateField");
    QLayout *province = lineField(card, QStringLiteral("PROVINSI"), _provinceCtrl, QStringLiteral("Nusa Tenggara Timur"),
                                  "identityProvinceField");
    c->addLayout(pair(state, 1, province, 1));
    c->addStretch(1);
    return card;
}

Card *SchoolIdentityView::_buildPimpinanCard(QWidget *parent)
{
    auto *card = new Card(QStringLiteral("Pimpinan & Penandatangan Naskah"), parent);
    auto *c = card->contentLayout();
    c->setSpacing(10);
    QLayout *principal = lineField(card, QStringLiteral("NAMA KEPALA SEKOLAH / PIMPINAN"), _principalNameCtrl,
                                   QStringLiteral("Drs. Yohanes Umbu, M.Pd."));
    QLayout *nip = lineField(card, QStringLiteral("NIP / NUPTK"), _principalNipCtrl, QStringLiteral("196805121994031007"));
    c->addLayout(pair(principal, 1, nip, 1));
    // The letterhead can span several lines, so it is a text box made here instead of through
    // lineField, and formModel reads it with toPlainText.
    c->addLayout(form_fields::labelledColumn(QStringLiteral("HEADER / KOP NASKAH DINAS"), [this](QWidget *column) {
        _letterHeaderCtrl = form_fields::multiLineEdit(QStringLiteral("Teks kop surat resmi untuk pencetakan dokumen..."), 3, column);
        _letterHeaderCtrl->setObjectName(QStringLiteral("identityLetterHeaderField"));
        return _letterHeaderCtrl;
    }, {}, card));
    c->addStretch(1);
    return card;
}

Card *SchoolIdentityView::_buildKontakPortalCard(QWidget *parent)
{
    auto *card = new Card(QStringLiteral("Kontak & Portal Sekolah"), parent);
    auto *c = card->contentLayout();
    c->setSpacing(10);
    const QColor iconColor = theme::palette().onSurfaceVariant;
    QLayout *phone = lineField(card, QStringLiteral("NOMOR TELEPON / WHATSAPP"), _phoneCtrl, QStringLiteral("08123456789"),
                               "identityPhoneField", icons::tinted(icons::standard(QStyle::SP_DialogHelpButton), iconColor));
    QLayout *email = lineField(card, QStringLiteral("EMAIL RESMI"), _emailCtrl, QStringLiteral("info@smpn3wanoru.sch.id"),
                               "identityEmailField",
                               icons::tinted(icons::standard(QStyle::SP_FileDialogDetailedView), iconColor));
    c->addLayout(pair(phone, 1, email, 1));

    // The field with the portal's domain after it.
    auto *subdomain = new QVBoxLayout;
    // Built by hand because lineField makes a column with a single field, and here the domain
    // label has to stand directly after it. formModel saves only what is typed in the field,
    // without that domain.
    subdomain->setSpacing(4);
    QLabel *subdomainCaption = form_fields::fieldLabel(QStringLiteral("SUBDOMAIN SISTEM"), card);
    subdomain->addWidget(subdomainCaption);
    auto *sub = new QHBoxLayout;
    sub->setSpacing(0);
    subdomain->addLayout(sub);
    _subdomainCtrl = lineEdit(QString(), {}, card);
    sub->addWidget(_subdomainCtrl, 1);
    auto *domain = labels::plain(server_endpoints::portalDomain(), card);
    domain->setObjectName(QStringLiteral("portalDomain"));
    theme::setRole(domain, theme::Role::affix);
    sub->addWidget(domain);
    form_fields::nameByCaption(subdomainCaption, _subdomainCtrl);
    QLayout *customDomain = lineField(card, QStringLiteral("DOMAIN KHUSUS (CUSTOM DOMAIN)"), _customDomainCtrl,
                                      QStringLiteral("smpn3wanoru.sch.id"), nullptr,
                                      icons::tinted(icons::standard(QStyle::SP_FileLinkIcon), iconColor),
                                      QStringLiteral("Dibutuhkan konfigurasi CNAME DNS ke server Velto"));
    c->addLayout(pair(subdomain, 1, customDomain, 1));
    c->addStretch(1);
    return card;
}

QWidget *SchoolIdentityView::_buildVisualBrandingSection(QWidget *parent)
{
    auto *card = new Card(QStringLiteral("Identitas Visual & Branding Sekolah"), parent);
    card->addHeaderWidget(new Pill(QStringLiteral("Format: PNG / JPG / ICO"), theme::palette().violet, card));
    auto *c = card->contentLayout();
    c->addWidget(form_fields::helperLabel(QStringLiteral(
        "Unggah logo resmi sekolah, lambang daerah kabupaten/pemda untuk naskah kop dinas, serta favicon portal web."), card));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    c->addLayout(row);
    // The image boxes work by address: _populateSchool hands each its stored one, and formModel
    // reads back whatever the box then holds.
    m_schoolLogo = new ImageUploadBox(QStringLiteral("Logo Sekolah"),
                                      QStringLiteral("Digunakan di profil web, rapor, & kartu pelajar."),
                                      QStyle::SP_FileDialogContentsView, card);
    m_schoolLogo->setObjectName(QStringLiteral("identitySchoolLogoBox"));
    m_regencyLogo = new ImageUploadBox(QStringLiteral("Logo Kabupaten / Pemda"),
                                       QStringLiteral("Digunakan pada kop surat naskah dinas kedinasan."),
                                       QStyle::SP_FileDialogContentsView, card);
    m_regencyLogo->setObjectName(QStringLiteral("identityRegencyLogoBox"));
    m_favicon = new ImageUploadBox(QStringLiteral("Favicon Portal"),
                                   QStringLiteral("Ikon tab browser dan shortcut aplikasi sekolah."),
                                   QStyle::SP_DriveNetIcon, card);
    m_favicon->setObjectName(QStringLiteral("identityFaviconBox"));
    row->addWidget(m_schoolLogo, 1);
    row->addWidget(m_regencyLogo, 1);
    row->addWidget(m_favicon, 1);
    return card;
}

// Runs on each change the provider reports. While there is no profile, m_isPopulated stays false
// and the next change tries again.
void SchoolIdentityView::onAppChanged()
{
    // Filled once per opening; later changes never overwrite what is typed.
    if (!m_isPopulated && m_app.school()) {
        _populateSchool(*m_app.school());
        m_isPopulated = true;
    }
}

// Shows m_schoolLevel without altering it. An unlisted level appears as "SMP / MTs" while the
// member keeps the real text, which a save with a profile then writes back unless the user has
// picked another.
void SchoolIdentityView::showLevel()
{
    m_showingValue = true;
    m_levelBox->setCurrentText(levels().contains(m_schoolLevel) ? m_schoolLevel : QStringLiteral("SMP / MTs"));
    m_showingValue = false;
}

// Case does not matter here: "swasta" and "SWASTA" both select "Swasta". Other texts, an empty one
// included, show as "Negeri".
void SchoolIdentityView::showStatus()
{
    m_showingValue = true;
    m_statusBox->setCurrentText(m_institutionStatus.toLower() == QLatin1String("swasta") ? QStringLiteral("Swasta")
                                                                                         : QStringLiteral("Negeri"));
    m_showingValue = false;
}

// Replaces whatever is in the controls, so calling it a second time would discard the user's
// edits. An optional text that is not set becomes an empty field.
void SchoolIdentityView::_populateSchool(const SchoolModel &school)
{
    _nameCtrl->setText(school.name);
    _acronymCtrl->setText(school.acronym.value_or(QString()));
    // The members have to be set before showLevel and showStatus read them. A missing level or
    // status takes the default given here, and because formModel writes both whenever a profile
    // exists, the next save stores that default.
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
    // letterHeader wins as soon as it is set, even to an empty text; kopLine1 stands in when it is
    // not set.
    _letterHeaderCtrl->setPlainText(school.letterHeader ? *school.letterHeader : school.kopLine1.value_or(QString()));
    _phoneCtrl->setText(school.phone.value_or(QString()));
    _emailCtrl->setText(school.email.value_or(QString()));
    _subdomainCtrl->setText(school.subdomain.value_or(QString()));
    _customDomainCtrl->setText(school.customDomain.value_or(QString()));
    m_schoolLogo->setAddress(school.logoUrl);
    m_regencyLogo->setAddress(school.regencyLogoUrl);
    m_favicon->setAddress(school.faviconUrl);
}

// Turns the form into the model to save. It starts from an empty SchoolModel rather than a copy of
// current, so a member that is not assigned below is left at its default: a new one in the model
// needs a line here, or a save drops its value.
SchoolModel SchoolIdentityView::formModel(const std::optional<SchoolModel> &current) const
{
    SchoolModel m;
    m.id = current ? current->id : 1;
    const QString name = text(_nameCtrl);
    // A blank name does not erase the stored one. With two spaces typed and "SMPN 3" stored, "SMPN
    // 3" is kept; without a profile unnamedSchool stands in.
    m.name = !name.isEmpty() ? name : current ? current->name : AppProvider::unnamedSchool;
    // No field of this form edits these three, so they are carried over; otherwise the saved model
    // would lack them.
    m.schoolCode = current ? current->schoolCode : std::nullopt;
    m.website = current ? current->website : std::nullopt;
    m.apiToken = current ? current->apiToken : std::nullopt;
    // From here on a cleared text field gives an empty string rather than an unset optional, so
    // the model can tell that the field was emptied.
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
    // One text goes into both members, which suits _populateSchool: it can read either of them
    // back.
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

// Saves the form and reports the result. The steps before co_await run at once on the click; the
// rest runs when the provider has answered, by which time the view may be gone.
QCoro::Task<> SchoolIdentityView::_saveIdentitySettings()
{
    if (m_isSavingIdentity)
        co_return;
    m_isSavingIdentity = true;
    refreshSaveButton();
    // Becomes null if the view is destroyed during the wait, and is checked before a member is
    // touched again.
    QPointer<SchoolIdentityView> self(this);
    AppProvider &app = m_app;
    // Taken before the wait, so what is typed while the save is running is not part of it. As a
    // local of the coroutine, model lives on across the suspension.
    const SchoolModel model = formModel(app.school());
    const Outcome saved = co_await app.updateSchoolProfileOutcome(model);
    if (!self)
        co_return;
    m_isSavingIdentity = false;
    refreshSaveButton();
    // The busy button gave its focus away; it takes it back rather than
    // leaving the school name selected.
    m_save->setFocus(Qt::OtherFocusReason);
    // Failure is tested first, then a result still waiting for the server, and what is left counts
    // as saved. The first two messages are given 8000, while the success message keeps the default
    // duration.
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
