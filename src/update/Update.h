#pragma once

#include <QObject>
#include <QString>

class QProcess;

// Asks the installer's maintenance tool for a newer version and starts it in update mode.
class Update : public QObject {
    Q_OBJECT

public:
    explicit Update(QObject *parent = nullptr);

    void checkForUpdates();
    void startUpdater();
    static QString installedVersion();
    static QString maintenanceToolPath();
    // The version a check's output announces; empty when there is none.
    static QString parseNewVersion(const QString &output);

signals:
    void newVersionIsAvailable(const QString &newVersion);

private slots:
    void checkForUpdatesProcessFinished();

private:
    QProcess *m_process = nullptr; // the last check; every check stays a child until destruction
};
