/*
 * Builds state holders when they are first asked for and links the created ones by signals. The
 * constructor only records recipes; lookup() runs one, starts the holder's first load and then
 * calls connectHolders(), which wires the pairs that exist by then. Each creation repeats that
 * pass, so links form in whatever order holders are asked for, and the two flags and
 * m_followingSync keep a link from being made twice. The destructor deletes the holders itself.
 */
#include "providers/app_scope.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "providers/app_provider.h"
#include "providers/attendance_provider.h"
#include "providers/billing_provider.h"
#include "providers/employee_provider.h"
#include "providers/letter_provider.h"
#include "providers/settings_provider.h"
#include "providers/student_provider.h"

#include <QDebug>

#include <stdexcept>

namespace velto {

// The position of each call matters: order() reports it and the destructor walks it backwards.
AppScope::AppScope(QObject *parent) : QObject(parent)
{
    // Start-up order. The student, staff, academic and attendance holders
    // join in their places when they exist:
    //   Settings, App, Letter, Student, Employee, Academic, Billing, Attendance.
    registerHolder<SettingsProvider>([] { return std::make_unique<SettingsProvider>(); },
                                     [](SettingsProvider &p) {
                                         detach(p.loadSettings(), "[SettingsProvider] loadSettings");
                                     });
    registerHolder<AppProvider>([] { return std::make_unique<AppProvider>(); },
                                [](AppProvider &p) { detach(p.initApp(), "[AppProvider] initApp"); });
    // The root router asks for the first page once somebody is signed in.
    registerHolder<LetterProvider>([] { return std::make_unique<LetterProvider>(); });
    registerHolder<StudentProvider>([] { return std::make_unique<StudentProvider>(); },
                                    [](StudentProvider &p) { detach(p.fetchStudents(), "[StudentProvider] fetchStudents"); });
    registerHolder<EmployeeProvider>([] { return std::make_unique<EmployeeProvider>(); },
                                     [](EmployeeProvider &p) {
                                         detach(p.fetchEmployees(), "[EmployeeProvider] fetchEmployees");
                                     });
    registerHolder<AcademicProvider>([] { return std::make_unique<AcademicProvider>(); },
                                     [](AcademicProvider &p) {
                                         detach(p.loadAllAcademicData(), "[AcademicProvider] loadAllAcademicData");
                                     });
    registerHolder<BillingProvider>([] { return std::make_unique<BillingProvider>(); },
                                    [](BillingProvider &p) { detach(p.init(), "[BillingProvider] init"); });
    registerHolder<AttendanceProvider>([] { return std::make_unique<AttendanceProvider>(); },
                                       [](AttendanceProvider &p) {
                                           detach(p.fetchEmployeeAttendances(),
                                                  "[AttendanceProvider] fetchEmployeeAttendances");
                                       });
}

AppScope::~AppScope()
{
    // Reverse registration order, not reverse creation order: the letter holder goes before
    // AppProvider and SettingsProvider after it, whichever was asked for first.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (!it->instance)
            continue;
        if (auto *app = qobject_cast<AppProvider *>(it->instance))
            app->dispose();
        // The factory's unique_ptr was released into this plain pointer, so the scope is the owner
        // and must delete it.
        delete it->instance;
        it->instance = nullptr;
    }
}

std::vector<std::type_index> AppScope::order() const
{
    std::vector<std::type_index> types;
    for (const Entry &entry : m_entries)
        types.push_back(entry.type);
    return types;
}

// Matches the type a holder was registered under, so a subclass built by a replaced recipe is
// still found by its base. The pointer leads into m_entries and holds only until a new type is
// registered.
AppScope::Entry *AppScope::find(std::type_index type)
{
    for (Entry &entry : m_entries) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

QObject *AppScope::lookup(std::type_index type)
{
    Entry *entry = find(type);
    if (!entry)
        throw std::logic_error("AppScope: holder type not registered");
    if (!entry->instance) {
        // If the recipe throws, the instance stays null and the next lookup tries again.
        entry->instance = entry->make();
        // The first load may call back into the scope; the instance is in place by then.
        entry->firstLoad(entry->instance);
        // A first load that looks up another holder has already wired the pair in the inner call;
        // the guards then make this pass a no-op for it.
        connectHolders();
    }
    return entry->instance;
}

template<typename T>
void AppScope::followSync(AppProvider &app, std::function<void(T &)> reload)
{
    Entry *entry = find(typeid(T));
    // Leaves without a mark while the holder does not exist, so a later pass can still connect it.
    if (!entry || !entry->instance || m_followingSync.count(entry->type))
        return;
    auto *holder = static_cast<T *>(entry->instance);
    // The holder is also the connection's context: Qt drops the link when it is deleted, so the
    // captured pointer is not used afterwards. The result is ignored, so a failed run reloads the
    // list too.
    connect(&app, &AppProvider::syncEnded, holder, [holder, reload] { reload(*holder); });
    m_followingSync.insert(entry->type);
}

void AppScope::connectHolders()
{
    Entry *app = find(typeid(AppProvider));
    // Every link here has AppProvider at one end, so without it there is nothing to wire yet.
    if (!app || !app->instance)
        return;
    auto *appProvider = static_cast<AppProvider *>(app->instance);
    Entry *settings = find(typeid(SettingsProvider));
    if (!m_settingsFollowServer && settings && settings->instance) {
        // The settings tab shows the address any screen chose.
        connect(appProvider, &AppProvider::serverChanged, static_cast<SettingsProvider *>(settings->instance),
                &SettingsProvider::serverUsed);
        m_settingsFollowServer = true;
    }
    followSync<LetterProvider>(*appProvider, [](LetterProvider &p) {
        detach(p.fetchLetters(), "[LetterProvider] fetchLetters after a sync");
    });
    followSync<StudentProvider>(*appProvider, [](StudentProvider &p) {
        detach(p.fetchStudents(), "[StudentProvider] fetchStudents after a sync");
    });
    followSync<EmployeeProvider>(*appProvider, [](EmployeeProvider &p) {
        detach(p.fetchEmployees(), "[EmployeeProvider] fetchEmployees after a sync");
    });
    // This return must stay below the followSync calls. With App and Letter created first, the
    // flag is already true when Student arrives, and an earlier return would leave its list
    // without reloads.
    if (m_lettersWired)
        return;
    Entry *letters = find(typeid(LetterProvider));
    if (!letters || !letters->instance)
        return;
    auto *letterProvider = static_cast<LetterProvider *>(letters->instance);
    // A letter saved, registered or numbered changes the pending count and
    // the free offline numbers shown beside the letters.
    connect(letterProvider, &LetterProvider::changed, appProvider, &AppProvider::scheduleCountRefresh);
    // The letter being written belongs to the session that wrote it.
    connect(appProvider, &AppProvider::sessionEnded, letterProvider, &LetterProvider::endSession);
    // Set once both links are made; without it each later creation would connect them again and
    // one change would call its slot several times.
    m_lettersWired = true;
}

} // namespace velto
