#pragma once

#include <QString>

namespace Platform {

// Operating-system name for the start banner.
QString osName();

// The system's family name as the settings window shows it ("Launch ... on %1 startup").
QString osFamilyName();

// The naming rule for builds of 22000 and later, which report themselves as Windows 10.
QString windowsOsName(int buildNumber, const QString &prettyName, const QString &displayVersion);

} // namespace Platform
