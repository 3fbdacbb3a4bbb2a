#pragma once

#include <QObject>
#include <QString>

// Carries the connection state enumeration into QML and names its values.
class ConnectionState : public QObject {
    Q_OBJECT

public:
    enum Id {
        Disconnected = 0,
        Preparing = 1,
        Connecting = 2,
        Connected = 3,
        Disconnecting = 4,
        Reconnecting = 5,
        Error = 6,
        Unknown = 7,
    };
    Q_ENUM(Id)

    using QObject::QObject;

    static QString name(Id id, bool quoted = false);
    static QString text(Id id);

    // Meta type under its own name and the "Application::Id" alias, plus the QML type.
    static void registerTypes();
};

Q_DECLARE_METATYPE(ConnectionState::Id)
