#pragma once

#include <QString>

#include <functional>

namespace Provisor {

// "Brisvane VPN-service", the name the privileged service is registered under.
QString serviceName();

void installService();

// Removes the service, then the shared data folder and the client's per-user data folder.
void uninstallService();

void pauseOneSecond();

// Removes the folder with everything in it, in up to five attempts with a pause between them.
bool removeDirectory(const QString &path, const std::function<void()> &pause = pauseOneSecond);

} // namespace Provisor
