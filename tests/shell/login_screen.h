#pragma once

// The sign-in screen as the clerk reads it: its labels, boxes and buttons.

#include "support/find_child.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

namespace velto::test::login_screen {

// The connection test's answer under the address; none while none is shown.
struct Answer
{
    bool success = false; // the badge reads "Terhubung"
    QString message;
};

inline std::optional<Answer> connection(const QWidget *view)
{
    auto *message = child<QLabel>(view, "connectionMessage");
    if (message->isHidden())
        return std::nullopt;
    return Answer{child<QLabel>(view, "connectionBadge")->text() == QLatin1String("Terhubung"), message->text()};
}

// A test is running: its button waits.
inline bool checking(const QWidget *view)
{
    return !child<QPushButton>(view, "checkConnectionButton")->isEnabled();
}

// The red box over the sign-in button; none while it is not shown.
inline std::optional<QString> error(const QWidget *view)
{
    if (child<QWidget>(view, "loginErrorBox")->isHidden())
        return std::nullopt;
    return child<QLabel>(view, "loginErrorText")->text();
}

// A sign-in is running: its button waits.
inline bool signingIn(const QWidget *view)
{
    return !child<QPushButton>(view, "loginButton")->isEnabled();
}

inline bool passwordHidden(const QWidget *view)
{
    return child<QLineEdit>(view, "passwordField")->echoMode() == QLineEdit::Password;
}

// The preset button shown as chosen: "cloud", "local" or "".
inline QString highlightedPreset(const QWidget *view)
{
    if (child<QPushButton>(view, "cloudPreset")->property("highlighted").toBool())
        return QStringLiteral("cloud");
    if (child<QPushButton>(view, "localPreset")->property("highlighted").toBool())
        return QStringLiteral("local");
    return {};
}

} // namespace velto::test::login_screen
