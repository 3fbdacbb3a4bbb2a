/*
 * Starts only programs from a fixed list under one program directory. Each one is run as a
 * QProcess child named after its program, so stop and kill find it by that name through
 * findChildren. Each start request leads to one "started:" line: a pid of 0 with refusedCode or
 * failedToStartCode when it fails. A process that does start later leads to one "finished:" line.
 * Lines leave through statusLine; the runner never writes to a client itself.
 */
#include "HelperRunner.h"

#include "common/Log.h"
#include "platform/DataFolders.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {
// A comma or line break in a name would move the fields the client reads.
QString fieldSafe(QString name)
{
    // For example, "a,b\n" becomes "ab".
    return name.remove(QLatin1Char(',')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

QString processName(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    const QString suffix = Platform::executableSuffix();
    // The suffix is matched in any case. When the platform suffix is empty, nothing is chopped.
    if (!suffix.isEmpty() && name.endsWith(suffix, Qt::CaseInsensitive))
        name.chop(suffix.size());
    return fieldSafe(name);
}
} // namespace

HelperRunner::HelperRunner(const QString &programDir, int stopGraceMs, QObject *parent)
    : QObject(parent)
    , m_programDir(programDir)
    , m_stopGraceMs(stopGraceMs)
{
    setObjectName(QStringLiteral("HelperRunner"));
}

HelperRunner::~HelperRunner()
{
    // Helpers must not outlive the service that watches them.
    for (QProcess *process : findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Disconnecting first keeps the finished handlers from reporting while the runner is being
        // destroyed.
        process->disconnect(this);
        process->kill();
        process->waitForFinished();
    }
}

QStringList HelperRunner::helperPrograms()
{
    return { QStringLiteral("openvpn/bin/openvpn"), QStringLiteral("wireguard/bin/wgtender"),
        QStringLiteral("killswitch"), QStringLiteral("dns"), QStringLiteral("nicbinder") };
}

QString HelperRunner::allowedProgram(const QString &requested) const
{
    // canonicalFilePath resolves links and "..", and is empty for a path that does not exist, so a
    // missing file is refused here.
    const QString canonical = QFileInfo(requested).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    for (const QString &helper : helperPrograms()) {
        const QString path = m_programDir + QLatin1Char('/') + helper + Platform::executableSuffix();
        // Any spelling of the same file matches, but the list's own path is the one returned and
        // run.
        if (QFileInfo(path).canonicalFilePath() == canonical)
            return path;
    }
    return {};
}

void HelperRunner::start(const QStringList &arguments)
{
    const QString requested = arguments.value(0);
    // The name is taken from the requested path even when the request is refused, so the refusal
    // line names what was asked for.
    const QString name = processName(requested);
    const QString program = allowedProgram(requested);
    if (program.isEmpty()) {
        Log::warning(this)
            << QStringLiteral("Refused to run '%1': not a helper program of '%2'").arg(requested, m_programDir);
        // For example, this emits "started:0,2,foo".
        report(QStringLiteral("started"), 0, refusedCode, name);
        return;
    }

    auto *process = new QProcess(this);
    // The object name is the key that stop and kill search for.
    process->setObjectName(name);
    // The helper's output goes straight to this service's own stdout and stderr.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::started, this, [this, process, name] {
        const qint64 pid = process->processId();
        Log::info(this) << QStringLiteral("Started '%1', pid %2").arg(name).arg(pid);
        report(QStringLiteral("started"), pid, 0, name);
        // The finished handler is connected only after a successful start, so a process that fails
        // to start never produces a "finished:" line.
        connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, process, name, pid](int exitCode, QProcess::ExitStatus status) {
                // An abnormal exit, such as a crash, is reported with code 255.
                const int code = status == QProcess::NormalExit ? exitCode : 255;
                Log::info(this) << QStringLiteral("Finished '%1', pid %2, code %3").arg(name).arg(pid).arg(code);
                report(QStringLiteral("finished"), pid, code, name);
                process->deleteLater();
            });
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, name](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        Log::warning(this) << QStringLiteral("Cannot start '%1': %2").arg(name, process->errorString());
        report(QStringLiteral("started"), 0, failedToStartCode, name);
        process->deleteLater();
    });
    process->start(program, arguments.mid(1));
}

QList<QProcess *> HelperRunner::processes(const QString &name) const
{
    QList<QProcess *> found;
    // Processes in the NotRunning state, such as finished ones waiting for deleteLater, are
    // skipped.
    for (QProcess *process : findChildren<QProcess *>(name, Qt::FindDirectChildrenOnly)) {
        if (process->state() != QProcess::NotRunning)
            found << process;
    }
    return found;
}

void HelperRunner::stop(const QString &name)
{
    const QList<QProcess *> running = processes(name);
    if (running.isEmpty())
        Log::info(this) << QStringLiteral("No running process '%1' to stop").arg(name);
    for (QProcess *process : running) {
        process->terminate();
        // The timer's context is the process, so if the process is deleted before the grace time
        // ends, kill is never called.
        QTimer::singleShot(m_stopGraceMs, process, &QProcess::kill);
    }
}

void HelperRunner::kill(const QString &name)
{
    for (QProcess *process : processes(name))
        process->kill();
}

void HelperRunner::report(const QString &kind, qint64 pid, int code, const QString &name)
{
    // For example, report("finished", 1234, 0, "openvpn") emits "finished:1234,0,openvpn".
    emit statusLine(QStringLiteral("%1:%2,%3,%4").arg(kind).arg(pid).arg(code).arg(name));
}
