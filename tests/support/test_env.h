#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace velto::test {

// Points APPDATA, USERPROFILE and HOME at one temporary folder for the whole
// process (ctest runs each test case in its own process).
class ProcessProfile
{
public:
    ProcessProfile();
    static QString root();

private:
    QTemporaryDir m_dir;
};

// Sets or unsets one environment variable for a scope, restoring it after.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, std::optional<QByteArray> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_old;
};

} // namespace velto::test
