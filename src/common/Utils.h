/*
 * Declares free helper functions shared across the program: product and data paths, folder
 * creation, text quoting and joining, address checks, small file writes, process and shell
 * queries, interface MTU and the operating system name.
 */
#pragma once

#include <QString>
#include <QStringList>

// A forward declaration is enough because this header only names QTemporaryFile through a returned
// pointer.
class QTemporaryFile;

// Free helpers shared by the client and the console tools; they log as "Utils".
namespace Utils {

QString productFolderName();
QString boolToString(bool value);
QString logDataPath();
QString programDataPath();
bool ensureFolder(const QString &path);
QString executableName(const QString &name, bool inApplicationDir);
QString quoted(const QString &text);
QString joinNonEmpty(const QStringList &list, const QString &separator);
QString anyAddress();
bool isAnyAddress(const QString &text);
bool isIpv4Address(const QString &text);
bool isIpv6Address(const QString &text);
void appendSeparatorLine(const QString &path);
void createEmptyFile(const QString &path);
bool writeTextFile(const QString &path, const QString &text);
// The caller owns the result.
QTemporaryFile *createNativeTemporaryFile(const QString &path);
QString urlToLocalFile(const QString &url);
bool isProcessRunning(const QString &path);
bool processListContains(const QStringList &processNames, const QString &path);
QString runShellCommand(const QString &command, bool simplify);
QString commandLineForLog(const QString &commandLine);
void setInterfaceMtu(int interfaceIndex, int mtu);
QString osName();
QString retranslateUiMarker();

} // namespace Utils
