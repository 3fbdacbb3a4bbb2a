/*
 * Wraps QProcess for programs the client starts itself. The owned process logs its errors and
 * reports its end as one processFinished flag. executeAndRead runs a separate, blocking process
 * for callers that only want its output.
 */
#include "service/ChildProcess.h"

#include "common/Log.h"

namespace {
constexpr int runTimeoutMs = 30000;
constexpr int finishWaitMs = 10000;
} // namespace

ChildProcess::ChildProcess(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ChildProcess"));
    connect(&m_process, &QProcess::errorOccurred, this, &ChildProcess::onErrorOccurred);
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &ChildProcess::onFinished);
}

ChildProcess::~ChildProcess()
{
    // Gives a still-running program up to 10 s to end, so the QProcess is not destroyed while it
    // runs.
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(finishWaitMs);
}

QStringList ChildProcess::executeAndRead(const QString &program, const QStringList &arguments, bool readOutput)
{
    // A local QProcess, independent of m_process and its signals. The call blocks the caller's
    // thread until the program exits or the timeout passes.
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    process.waitForFinished(runTimeoutMs);
    // With readOutput false the program still runs to completion (or to the timeout); its output
    // is simply discarded.
    if (!readOutput)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
}

QString ChildProcess::errorText(QProcess::ProcessError error)
{
    switch (error) {
    case QProcess::FailedToStart:
        return QStringLiteral("failed to start");
    case QProcess::Crashed:
        return QStringLiteral("crashed");
    case QProcess::Timedout:
        return QStringLiteral("timed out");
    case QProcess::ReadError:
        return QStringLiteral("read error");
    case QProcess::WriteError:
        return QStringLiteral("write error");
    case QProcess::UnknownError:
        break;
    }
    return QStringLiteral("unknown error");
}

void ChildProcess::onErrorOccurred(QProcess::ProcessError error)
{
    Log::warning(this) << "Error occured: " << errorText(error);
}

void ChildProcess::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // A crash counts as failure even when the reported exit code is 0.
    emit processFinished(exitCode == 0 && exitStatus == QProcess::NormalExit);
}
