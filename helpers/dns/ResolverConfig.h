#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The machine's resolver configuration, pointed at other servers and put back from a saved copy.
class ResolverConfig {
public:
    ResolverConfig(const QString &path, const QString &savedPath);

    // Saves the user's configuration first; one of ours is never saved over the user's copy.
    bool pointAt(const QStringList &servers);
    // Puts the saved copy back byte for byte; without one, only a configuration of ours is rewritten.
    bool restore(const QStringList &servers);
    // Puts the saved copy back when there is one.
    bool reset();

    static QByteArray serverLines(const QStringList &servers);

private:
    bool read(QByteArray &text) const;
    // In place: the file may be a bind mount, which a rename would not replace.
    bool write(const QByteArray &text) const;
    bool save(const QByteArray &text) const;
    bool putSavedBack();

    QString m_path;
    QString m_savedPath;
};
