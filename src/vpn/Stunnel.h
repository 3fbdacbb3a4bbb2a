#pragma once

#include <QObject>
#include <QProcess>

// Runs the local TLS wrapper that carries the Stealth protocol's OpenVPN connection to port 443.
class Stunnel : public QObject {
    Q_OBJECT

public:
    explicit Stunnel(QObject *parent = nullptr);
    ~Stunnel() override;

    bool start(const QString &host);
    void stop();

    static QString stunnelProgramPath();
    static QString stunnelConfigPath();

signals:
    void started(bool success);
    void finished();

private slots:
    void onReadyRead();
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    bool writeConfig(const QString &host);

    QProcess *m_process;
};
