/*
 * Free helper functions under Utils that wrap the platform layer and Qt for paths, files, address
 * checks, process lookups, shell commands and MTU changes. None of them keeps state between calls.
 * Failures are logged under the sender name "Utils" and reported as an empty string, false or a
 * null pointer.
 */
#include "common/Utils.h"

#include "common/Log.h"

#include "platform/DataFolders.h"
#include "platform/InterfaceMtu.h"
#include "platform/OsName.h"
#include "platform/ProcessList.h"
#include "platform/ShellCommand.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>
#include <QUrl>

namespace {
const QString sender = QStringLiteral("Utils");
} // namespace

namespace Utils {

QString productFolderName()
{
    return QStringLiteral("Brisvane VPN");
}

QString boolToString(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString logDataPath()
{
    // Both data paths are the shared base folder plus the product folder name. An empty base gives
    // an empty string after a warning, so callers must check the result before joining more parts
    // to it.
    const QString base = Platform::sharedDataBaseFolder();
    if (base.isEmpty()) {
        Log::warning(sender) << "Can't find log data path!";
        return {};
    }
    return QStringLiteral("%1/%2").arg(base, productFolderName());
}

QString programDataPath()
{
    const QString base = Platform::sharedDataBaseFolder();
    if (base.isEmpty()) {
        Log::warning(sender) << QStringLiteral("Can't find '%1' path!").arg(QStringLiteral("ProgramData"));
        return {};
    }
    return QStringLiteral("%1/%2").arg(base, productFolderName());
}

bool ensureFolder(const QString &path)
{
    // mkpath creates every missing parent folder and also returns true when the folder already
    // exists.
    return QDir().mkpath(path);
}

QString executableName(const QString &name, bool inApplicationDir)
{
    // Example: the name "helper" gets the platform's executable suffix; with inApplicationDir it
    // becomes the native path of that file inside the application folder.
    const QString file = name + Platform::executableSuffix();
    if (!inApplicationDir)
        return file;
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/') + file);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString joinNonEmpty(const QStringList &list, const QString &separator)
{
    QStringList kept;
    for (const QString &item : list) {
        // Blank and whitespace-only items are dropped, but the kept items are joined as given,
        // without trimming.
        if (!item.simplified().isEmpty())
            kept << item;
    }
    return kept.join(separator);
}

QString anyAddress()
{
    return QStringLiteral("0.0.0.0");
}

bool isAnyAddress(const QString &text)
{
    return text == anyAddress();
}

bool isIpv4Address(const QString &text)
{
    // Text that QHostAddress cannot parse has neither the IPv4 nor the IPv6 protocol, so both
    // tests return false for it.
    return QHostAddress(text).protocol() == QAbstractSocket::IPv4Protocol;
}

bool isIpv6Address(const QString &text)
{
    return QHostAddress(text).protocol() == QAbstractSocket::IPv6Protocol;
}

void appendSeparatorLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) {
        Log::warning(sender) << QStringLiteral("Cannot open file '%1' in append mode").arg(path);
        return;
    }
    QTextStream stream(&file);
    // Appends a line of 80 equals signs; the file closes when QFile leaves scope.
    stream << QString(80, QLatin1Char('=')) << '\n';
    stream.flush();
}

void createEmptyFile(const QString &path)
{
    QFile file(path);
    // WriteOnly truncates an existing file to zero length.
    if (!file.open(QIODevice::WriteOnly))
        Log::warning(sender) << QStringLiteral("Cannot create empty file '%1'").arg(path);
}

bool writeTextFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream << text;
    stream.flush();
    // Reports the stream status after flushing, so a failed write returns false even though the
    // open succeeded.
    return stream.status() == QTextStream::Ok;
}

QTemporaryFile *createNativeTemporaryFile(const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        Log::critical(sender) << QStringLiteral("Cannot read local temporary file for path '%1'").arg(path);
        return nullptr;
    }
    // The caller owns the returned file and must delete it; a null result is logged as critical.
    QTemporaryFile *file = QTemporaryFile::createNativeFile(source);
    if (!file)
        Log::critical(sender) << QStringLiteral("Cannot create local temporary file for path '%1'").arg(path);
    return file;
}

QString urlToLocalFile(const QString &url)
{
    return QUrl(url).toLocalFile();
}

bool processListContains(const QStringList &processNames, const QString &path)
{
    // Compares only the file-name part of the path, case-sensitively: /opt/app/client matches a
    // process named client.
    return processNames.contains(QFileInfo(path).fileName(), Qt::CaseSensitive);
}

bool isProcessRunning(const QString &path)
{
    return processListContains(Platform::runningProcessNames(), path);
}

QString runShellCommand(const QString &command, bool simplify)
{
    QByteArray output = Platform::runShellCommand(command);
    // simplified trims the output and collapses inner whitespace before the UTF-8 conversion.
    if (simplify)
        output = output.simplified();
    return QString::fromUtf8(output);
}

QString commandLineForLog(const QString &commandLine)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression pathPart(QStringLiteral("^.*[/\\\\]"));
    // Each part split on whitespace loses its quotes and everything up to its last slash or
    // backslash: "C:\A\app.exe" -v /tmp/x becomes app.exe -v x.
    QStringList parts = commandLine.split(blanks);
    for (QString &part : parts)
        part = part.remove(pathPart).remove(QLatin1Char('"')).simplified();
    return parts.join(QLatin1Char(' '));
}

void setInterfaceMtu(int interfaceIndex, int mtu)
{
    // A size of 0 or less is sent as 1500; the exit code is only logged, never returned.
    const int exitCode = Platform::setInterfaceMtu(interfaceIndex, mtu > 0 ? mtu : 1500);
    Log::info(sender) << "'Set mtu size' command finished with code: " << exitCode;
}

QString osName()
{
    return Platform::osName();
}

QString retranslateUiMarker()
{
    return QStringLiteral("retranslateUi");
}

} // namespace Utils
