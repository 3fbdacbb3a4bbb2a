/*
 * Reports one outcome through finished at most once: report sets m_emitted, and destruction emits
 * failure only when nothing was reported.
 */
#include "platform/SenderObject.h"

SenderObject::SenderObject(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("SenderObject"));
}

SenderObject::~SenderObject()
{
    if (!m_emitted)
        emit finished(false, 0);
}

bool SenderObject::hasEmitted() const
{
    return m_emitted;
}

void SenderObject::report(qint64 roundTripMs)
{
    if (m_emitted)
        return;
    m_emitted = true;
    const bool success = roundTripMs > 0;
    emit finished(success, success ? static_cast<unsigned int>(roundTripMs) : 0);
}
