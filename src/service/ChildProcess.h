#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

// A program run locally with the caller's rights; its outcome becomes one success flag.
class ChildProcess : public QObject {
    Q_OBJECT

public:
    explicit ChildProcess(QObject *parent = nullptr);
    ~ChildProcess() override;

    QProcess &process() { return m_process; }

    // Runs synchronously (30000 ms); the standard output split at line feeds, carriage returns kept.
    static QStringList executeAndRead(const QString &program, const QStringList &arguments, bool readOutput);

    static QString errorText(QProcess::ProcessError error);

signals:
    void processFinished(bool success);

public slots:
    void onErrorOccurred(QProcess::ProcessError error);
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    QProcess m_process;
};
