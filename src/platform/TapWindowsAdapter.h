#pragma once

#include <QObject>
#include <QStringList>

namespace WindowsUtils {

// Finds, repairs and installs the TAP network adapter through the driver package's install tool.
class TapWindowsAdapter : public QObject {
    Q_OBJECT

public:
    explicit TapWindowsAdapter(QObject *parent = nullptr);
    TapWindowsAdapter(const QString &toolPath, const QString &driverFolder, QObject *parent = nullptr);

    QStringList findDevices() const;
    bool isDeviceWorking(const QString &id) const;
    bool removeDevice(const QString &id) const;
    bool installDriver();

private:
    QString runTool(const QStringList &arguments) const;
    // Removes the devices that do not work and counts the ones left.
    int keepWorkingDevices() const;

    QString m_driverFolder;
    QString m_toolPath;
    QString m_hardwareId = QStringLiteral("tap0901");
};

} // namespace WindowsUtils
