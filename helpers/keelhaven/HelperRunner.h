#pragma once

#include <QObject>
#include <QStringList>

class QProcess;

// Runs the known helper programs of one program directory and reports their start and end as status lines.
class HelperRunner : public QObject {
    Q_OBJECT

public:
    // Codes of a failed "started:" line.
    static constexpr int failedToStartCode = 1;
    static constexpr int refusedCode = 2;

    HelperRunner(const QString &programDir, int stopGraceMs, QObject *parent = nullptr);
    ~HelperRunner() override;

    // The first argument is the program's path; only the known helpers are run.
    void start(const QStringList &arguments);
    // Terminates the processes of this name, killing them when they outlive the grace time.
    void stop(const QString &name);
    void kill(const QString &name);

    static QStringList helperPrograms();

signals:
    // One "started:" or "finished:" line: pid, code and process name.
    void statusLine(const QString &line);

private:
    QString allowedProgram(const QString &requested) const;
    QList<QProcess *> processes(const QString &name) const;
    void report(const QString &kind, qint64 pid, int code, const QString &name);

    QString m_programDir;
    int m_stopGraceMs;
};
