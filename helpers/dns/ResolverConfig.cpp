/*
 * Switches the resolver file between the user's own settings and a list of tunnel servers. pointAt
 * copies the current file aside, then writes nameserver lines that start with a marker header.
 * restore and reset write that copy back and then delete it. The header is how a file written here
 * is told apart from the user's own, so a copy is taken only of a file without it, or when no copy
 * exists yet. The resolver file is rewritten in place, while the copy is written atomically
 * through QSaveFile.
 */
#include "ResolverConfig.h"

#include "common/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString sender = QStringLiteral("dns");
const QByteArray header = QByteArrayLiteral("# Brisvane VPN: the tunnel's DNS servers while connected\n");
} // namespace

ResolverConfig::ResolverConfig(const QString &path, const QString &savedPath)
    : m_path(path)
    , m_savedPath(savedPath)
{
}

QByteArray ResolverConfig::serverLines(const QStringList &servers)
{
    QByteArray text = header;
    for (const QString &server : servers)
        text += "nameserver " + server.toUtf8() + '\n';
    return text;
}

bool ResolverConfig::pointAt(const QStringList &servers)
{
    QByteArray current;
    if (!read(current))
        return false;
    // A configuration that is not ours is the user's latest, even when an older copy was left behind.
    if ((!QFileInfo::exists(m_savedPath) || !current.startsWith(header)) && !save(current))
        return false;
    // This runs only after any needed save has succeeded, so a failed save leaves the user's file
    // untouched.
    if (!write(serverLines(servers)))
        return false;
    Log::info(sender) << "Pointed at " << servers.join(QStringLiteral(", "));
    return true;
}

bool ResolverConfig::restore(const QStringList &servers)
{
    // A saved copy always wins over the servers passed in.
    if (QFileInfo::exists(m_savedPath))
        return putSavedBack();
    QByteArray current;
    if (!read(current))
        return false;
    // A file without the header is the user's and is left alone; with the header but no servers,
    // there is nothing to write.
    if (!current.startsWith(header) || servers.isEmpty()) {
        Log::info(sender) << "No saved settings; the configuration is left as it is";
        return true;
    }
    if (!write(serverLines(servers)))
        return false;
    Log::info(sender) << "No saved settings; pointed at " << servers.join(QStringLiteral(", "));
    return true;
}

bool ResolverConfig::reset()
{
    if (QFileInfo::exists(m_savedPath))
        return putSavedBack();
    Log::info(sender) << "No saved settings to reset to";
    return true;
}

bool ResolverConfig::putSavedBack()
{
    QFile saved(m_savedPath);
    if (!saved.open(QIODevice::ReadOnly)) {
        Log::critical(sender) << QStringLiteral("Cannot read '%1': %2").arg(m_savedPath, saved.errorString());
        return false;
    }
    const QByteArray text = saved.readAll();
    saved.close();
    // The copy goes only once the configuration holds it again.
    if (!write(text))
        return false;
    // A failed removal only warns, because the file already holds the saved settings; the leftover
    // copy is written back again by the next restore or reset.
    if (!QFile::remove(m_savedPath))
        Log::warning(sender) << QStringLiteral("Cannot remove '%1'").arg(m_savedPath);
    Log::info(sender) << "Saved settings restored";
    return true;
}

bool ResolverConfig::read(QByteArray &text) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::critical(sender) << QStringLiteral("Cannot read '%1': %2").arg(m_path, file.errorString());
        return false;
    }
    text = file.readAll();
    return true;
}

bool ResolverConfig::write(const QByteArray &text) const
{
    QFile file(m_path);
    // Truncate comes first, so a short write or a failed flush is reported as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()) {
        Log::critical(sender) << QStringLiteral("Cannot write '%1': %2").arg(m_path, file.errorString());
        return false;
    }
    return true;
}

bool ResolverConfig::save(const QByteArray &text) const
{
    // The mkpath result is not checked; a missing directory shows up below as an open or commit
    // failure.
    QDir().mkpath(QFileInfo(m_savedPath).absolutePath());
    QSaveFile file(m_savedPath);
    // QSaveFile writes to a temporary file and renames it on commit, so the copy is either
    // complete or absent.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        Log::critical(sender) << QStringLiteral("Cannot save to '%1': %2").arg(m_savedPath, file.errorString());
        return false;
    }
    return true;
}
