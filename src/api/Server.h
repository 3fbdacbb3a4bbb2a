#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// One entry of the server catalogue: a server of the feed, a whole country, or a list header.
struct Server {
    // Markers held in `country` by the two list headers.
    static const QString favoritesMarker;
    static const QString recentMarker;

    // A country entry, or a header when a title is given; its id is a fresh UUID.
    static Server makeCountryEntry(const QString &country, const QString &title = QString());

    QString label() const;
    QString describe() const;
    QString displayText() const;
    bool matchesPhrase(const QString &phrase) const;
    bool isValid() const;

    bool operator==(const Server &other) const;
    bool operator!=(const Server &other) const { return !(*this == other); }

    QString city;
    QString country;
    QString ip;
    QString name;
    QString id;
    bool countryServer = false;
    bool favorite = false;
    bool serviceHeader = false;
    float load = 0;
    qint32 capacity = 0;
};

using Servers = QVector<Server>;

Q_DECLARE_METATYPE(Server)
Q_DECLARE_METATYPE(Servers)
