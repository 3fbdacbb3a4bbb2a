#pragma once

#include <QString>

// What one connection attempt needs to know; handed from the core to a tunnel client.
struct VpnConnectionData {
    QString userName;
    QString password;
    QString server;
    int protocol = 0;
    quint16 port = 0;
    bool autoReconnect = false;
    bool ipv6Enabled = false;
};
