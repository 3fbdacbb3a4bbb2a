/*
 * Maps connection state ids to fixed log names and to translated display texts, treating any value
 * outside the enum as Unknown, and registers the enum for signals and QML.
 */
#include "core/ConnectionState.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
// Indexed directly by the enum value, so the order must stay Disconnected (0) through Unknown (7).
const char *const logNames[]
    = { "Disconnected", "Preparing", "Connecting", "Connected", "Disconnecting", "Reconnecting", "Error", "Unknown" };

// Guards the array index: an id cast from an out-of-range integer such as 9 maps to Unknown
// instead of reading past the array.
bool isKnown(ConnectionState::Id id)
{
    return id >= ConnectionState::Disconnected && id <= ConnectionState::Unknown;
}
} // namespace

QString ConnectionState::name(Id id, bool quoted)
{
    const QString name = QString::fromLatin1(logNames[isKnown(id) ? id : Unknown]);
    return quoted ? QStringLiteral("'%1'").arg(name) : name;
}

QString ConnectionState::text(Id id)
{
    switch (isKnown(id) ? id : Unknown) {
    case Disconnected:
        return tr("Disconnected");
    case Preparing:
        return tr("Preparing");
    case Connecting:
        return tr("Connecting...");
    case Connected:
        return tr("Connected");
    case Disconnecting:
        return tr("Disconnecting...");
    case Reconnecting:
        return tr("Reconnecting...");
    case Error:
        return tr("Error!");
    case Unknown:
        break;
    }
    return tr("Unknown");
}

void ConnectionState::registerTypes()
{
    qRegisterMetaType<ConnectionState::Id>("ConnectionState::Id");
    qRegisterMetaType<ConnectionState::Id>("Application::Id");
    qmlRegisterType<ConnectionState>("ConnectionState", 1, 0, "ConnectionState");
}
