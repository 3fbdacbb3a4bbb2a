#include "platform/IcmpEcho.h"

#include "common/Log.h"
#include "platform/IcmpPacket.h"
#include "platform/SenderObject.h"

// Winsock before windows.h, the IP helper headers after both.
#include <winsock2.h>

#include <windows.h>

#include <iphlpapi.h>

#include <icmpapi.h>

#include <cstdlib>

namespace Platform {

namespace {
const QString logName = QStringLiteral("Pinger");
const DWORD replyBufferSize = 48;

// Handed to the completion routine, which owns it; the send step frees it when sending fails.
struct IcmpCallbackData {
    ~IcmpCallbackData()
    {
        std::free(reply);
        if (icmp != INVALID_HANDLE_VALUE)
            IcmpCloseHandle(icmp);
    }

    DWORD replySize = replyBufferSize;
    void *reply = nullptr;
    HANDLE icmp = INVALID_HANDLE_VALUE;
    QString address;
    // Reports failure when destroyed before a result went out.
    std::unique_ptr<SenderObject> sender;
};

// Runs as an asynchronous procedure call on the sending thread, during the event loop's alertable waits.
VOID NTAPI icmpCompleted(PVOID context, PIO_STATUS_BLOCK, ULONG)
{
    if (!context)
        return;
    std::unique_ptr<IcmpCallbackData> data(static_cast<IcmpCallbackData *>(context));
    if (IcmpParseReplies(data->reply, data->replySize) == 0) {
        data->sender->report(-1);
        return;
    }
    const auto *reply = static_cast<const ICMP_ECHO_REPLY *>(data->reply);
    if (reply->Options.OptionsSize != 0)
        return;
    if (reply->Status == IP_SUCCESS) {
        data->sender->report(reply->RoundTripTime);
        return;
    }
    logIcmpReplyStatus(reply->Status);
    data->sender->report(-1);
}
} // namespace

void sendIcmpEcho(const QHostAddress &address, int timeoutMs, std::unique_ptr<SenderObject> sender)
{
    const IPAddr target = inet_addr(address.toString().toLatin1().constData());
    QByteArray payload = icmpEchoPayload();

    auto data = std::make_unique<IcmpCallbackData>();
    data->address = address.toString();
    data->sender = std::move(sender);
    data->icmp = IcmpCreateFile();
    if (data->icmp == INVALID_HANDLE_VALUE) {
        Log::critical(logName) << "Unable to open ICPM handle, last error: " << GetLastError();
        return;
    }
    data->reply = std::malloc(data->replySize);
    if (!data->reply) {
        Log::critical(logName) << "Unable to allocate memory for ICMP reply buffer";
        return;
    }
    const DWORD result = IcmpSendEcho2(data->icmp, nullptr, icmpCompleted, data.get(), target, payload.data(),
        static_cast<WORD>(payload.size()), nullptr, data->reply, data->replySize, static_cast<DWORD>(timeoutMs));
    if (result != 0)
        return; // completed at once: the routine will not run, so the record reports failure here
    const DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING) {
        data.release(); // the completion routine owns it now
        return;
    }
    Log::critical(logName) << QStringLiteral("IcmpSendEcho2: error %1").arg(error);
}

} // namespace Platform
