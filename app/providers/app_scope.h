#pragma once

// The one scope of the application's state holders. A holder is created at
// its first lookup and then starts its first load without waiting; holders
// nobody looks up are never created. Registration order is the start-up
// order; the scope disposes the created holders in reverse.

#include <QObject>

#include <functional>
#include <memory>
#include <set>
#include <typeindex>
#include <vector>

namespace velto {

class AppProvider;

class AppScope : public QObject
{
    Q_OBJECT
public:
    template<typename T>
    using Factory = std::function<std::unique_ptr<T>()>;
    template<typename T>
    using FirstLoad = std::function<void(T &)>;

    // Registers the holders that exist, in start-up order.
    explicit AppScope(QObject *parent = nullptr);
    ~AppScope() override;

    // Adds a holder type, or replaces the recipe of one not created yet
    // (tests hand in holders with their own seams). A replaced recipe keeps
    // its place in the order.
    template<typename T>
    void registerHolder(Factory<T> make, FirstLoad<T> firstLoad = {})
    {
        Entry *entry = find(typeid(T));
        if (!entry) {
            m_entries.push_back(Entry{std::type_index(typeid(T)), {}, {}, nullptr});
            entry = &m_entries.back();
        }
        Q_ASSERT(!entry->instance);
        entry->make = [make = std::move(make)]() -> QObject * { return make().release(); };
        entry->firstLoad = [firstLoad = std::move(firstLoad)](QObject *holder) {
            if (firstLoad)
                firstLoad(*static_cast<T *>(holder));
        };
    }

    // The holder, created (and its first load started) at the first call.
    template<typename T>
    T &get()
    {
        return *static_cast<T *>(lookup(typeid(T)));
    }

    template<typename T>
    bool isRegistered() const
    {
        return const_cast<AppScope *>(this)->find(typeid(T)) != nullptr;
    }

    template<typename T>
    bool isCreated() const
    {
        const Entry *entry = const_cast<AppScope *>(this)->find(typeid(T));
        return entry && entry->instance;
    }

    // Registered holder types, in start-up order.
    std::vector<std::type_index> order() const;

private:
    struct Entry
    {
        std::type_index type;
        std::function<QObject *()> make;
        std::function<void(QObject *)> firstLoad;
        QObject *instance = nullptr;
    };

    Entry *find(std::type_index type);
    QObject *lookup(std::type_index type);
    // Holders whose counts follow another holder's records, once both exist.
    void connectHolders();
    // A holder whose list a synchronisation may change reloads it when one
    // ends, whichever screen started it; wired once, when both exist.
    template<typename T>
    void followSync(AppProvider &app, std::function<void(T &)> reload);
    std::set<std::type_index> m_followingSync;
    bool m_lettersWired = false;
    bool m_settingsFollowServer = false;

    std::vector<Entry> m_entries;
};

} // namespace velto
