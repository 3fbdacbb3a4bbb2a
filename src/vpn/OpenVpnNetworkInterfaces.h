#pragma once

#include "vpn/NetworkInterface.h"

#include <QObject>

// Finds the machine's network adapters: only the VPN adapters, or every adapter in network mode.
class OpenVpnNetworkInterfaces : public QObject {
    Q_OBJECT

public:
    explicit OpenVpnNetworkInterfaces(QObject *parent = nullptr);

    void refresh(bool vpnOnly);
    void logInterfaces() const;
    bool isEmpty() const { return m_interfaces.isEmpty(); }
    NetworkInterfaces interfaces() const { return m_interfaces; }

private:
    NetworkInterfaces m_interfaces;
    bool m_vpnOnly = true;
};
