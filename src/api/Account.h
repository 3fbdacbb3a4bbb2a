#pragma once

#include <QMetaType>
#include <QString>

// The user's account record with the WireGuard data of the tunnel; a default one means "none".
struct Account {
    quint64 id = 0;
    QString username;
    QString status;
    QString updated;
    QString created;
    // The client's address inside the WireGuard tunnel.
    QString wgIp;
    // Base64.
    QString wgPrivateKey;
    // Always the build's key, never the reply's.
    QString serverPublicKey;
};

Q_DECLARE_METATYPE(Account)
