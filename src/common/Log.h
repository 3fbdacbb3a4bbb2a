/*
 * Starts an info, warning or critical stream already carrying the sender prefix, so callers only
 * append text with <<.
 */
#pragma once

#include <QDebug>
#include <QObject>

// Every log line reads "<sender>: <text>", unquoted and without automatic spaces.
namespace Log {

inline QDebug info(const QString &sender)
{
    return qInfo().noquote().nospace() << sender << ": ";
}
inline QDebug warning(const QString &sender)
{
    return qWarning().noquote().nospace() << sender << ": ";
}
inline QDebug critical(const QString &sender)
{
    return qCritical().noquote().nospace() << sender << ": ";
}
inline QDebug info(const QObject *sender)
{
    // The pointer must be non-null; an empty object name still gives the ": " prefix.
    return info(sender->objectName());
}
inline QDebug warning(const QObject *sender)
{
    return warning(sender->objectName());
}
inline QDebug critical(const QObject *sender)
{
    return critical(sender->objectName());
}

} // namespace Log
