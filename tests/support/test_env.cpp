/*
 * Redirects the process's profile variables to a temporary folder and lets a test change single
 * variables for a while. ProcessProfile must be built before root() is read, since root() is empty
 * until then.
 */
#include "support/test_env.h"

#include <QDir>

namespace velto::test {

namespace {
QString g_root;
}

ProcessProfile::ProcessProfile()
{
    g_root = m_dir.path();
    for (const char *sub : {"appdata", "profile", "home"})
        QDir(g_root).mkpath(QString::fromLatin1(sub));
    qputenv("APPDATA", QDir(g_root).filePath("appdata").toUtf8());
    qputenv("USERPROFILE", QDir(g_root).filePath("profile").toUtf8());
    qputenv("HOME", QDir(g_root).filePath("home").toUtf8());
}

QString ProcessProfile::root()
{
    return g_root;
}

ScopedEnv::ScopedEnv(const char *name, std::optional<QByteArray> value)
    : m_name(name)
{
    // An unset variable leaves m_old empty, so the destructor removes it again instead of setting
    // it to an empty string.
    if (qEnvironmentVariableIsSet(name))
        m_old = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        qputenv(m_name.constData(), *m_old);
    else
        qunsetenv(m_name.constData());
}

} // namespace velto::test
