/*
 * Finds which process owns an IPv4 TCP connection by searching the system's connection table with
 * owning pids, then classifies the owner's account as the local system account or not.
 * processExecutable resolves a pid to its program's full path.
 */
#include "platform/TcpSocketOwner.h"

#include <QtEndian>

#include <iphlpapi.h>
#include <windows.h>
#include <winsock2.h>

#include <vector>

namespace Platform {

namespace {
// Maps the owning account onto Unix-style uids: 0 for the local system account, 1 for any other
// user, -1 when the process or its token cannot be queried.
qint64 systemAccountUid(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return -1;
    qint64 uid = -1;
    HANDLE token = nullptr;
    if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
        // 256 bytes must hold the TOKEN_USER and its SID; a larger result fails the call and
        // leaves uid at -1.
        BYTE buffer[256];
        DWORD size = 0;
        if (GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size)) {
            const auto *user = reinterpret_cast<TOKEN_USER *>(buffer);
            uid = IsWellKnownSid(user->User.Sid, WinLocalSystemSid) ? 0 : 1;
        }
        CloseHandle(token);
    }
    CloseHandle(process);
    return uid;
}
} // namespace

SocketOwner tcpSocketOwner(
    const QHostAddress &localAddress, quint16 localPort, const QHostAddress &remoteAddress, quint16 remotePort)
{
    ULONG size = 0;
    // The first call only reports the needed size; if a connection opens between the two calls the
    // second can fail, which returns a default owner.
    GetExtendedTcpTable(nullptr, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    std::vector<char> buffer(size);
    auto *table = reinterpret_cast<MIB_TCPTABLE_OWNER_PID *>(buffer.data());
    if (GetExtendedTcpTable(table, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0) != NO_ERROR)
        return {};
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID &row = table->table[i];
        // Ports sit in network byte order in the low 16 bits of each DWORD, and addresses in
        // network order too, so both are converted before comparing; port 443 is stored as 0xBB01.
        if (qFromBigEndian<quint16>(static_cast<quint16>(row.dwLocalPort)) != localPort
            || qFromBigEndian<quint16>(static_cast<quint16>(row.dwRemotePort)) != remotePort
            || QHostAddress(qFromBigEndian<quint32>(row.dwLocalAddr)) != localAddress
            || QHostAddress(qFromBigEndian<quint32>(row.dwRemoteAddr)) != remoteAddress)
            continue;
        SocketOwner owner;
        owner.pid = row.dwOwningPid;
        owner.uid = systemAccountUid(row.dwOwningPid);
        return owner;
    }
    // No matching row returns a default-constructed owner.
    return {};
}

QString processExecutable(qint64 pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return {};
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    QString result;
    if (QueryFullProcessImageNameW(process, 0, path, &size))
        result = QString::fromWCharArray(path, static_cast<int>(size));
    CloseHandle(process);
    return result;
}

} // namespace Platform
