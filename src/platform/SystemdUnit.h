#pragma once

#include <QString>

namespace Platform {

// File name of the systemd unit for a service name, without blanks ("Brisvane VPN-service" gives
// "brisvane-vpn-service.service").
QString systemdUnitName(const QString &serviceName);

// One command-line word for ExecStart=, quoted and escaped so systemd passes it on unchanged.
QString systemdQuoted(const QString &word);

// The unit that runs the program as root and restarts it after a failure.
QString systemdUnitText(const QString &description, const QString &programPath);

} // namespace Platform
