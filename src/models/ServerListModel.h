#pragma once

#include "api/Server.h"

#include <QAbstractListModel>

class Settings;

// A server list tab that shows a two-level tree as a flat list (expanded entries insert their servers
// below them), and the user's current location choice.
class ServerListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString locationText READ locationText NOTIFY locationTextChanged)
    Q_PROPERTY(QString locationImageSource READ locationImageSource NOTIFY locationImageSourceChanged)
    Q_PROPERTY(QString serverIp READ serverIp NOTIFY serverIpChanged)
    // True while the list holds rows: the QML list shows itself on true.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)

public:
    enum Kind { Recommended = 1, All = 2, Recent = 3 };

    enum Roles {
        Id = Qt::UserRole,
        CountryServer,
        Country,
        CountryName,
        City,
        Name,
        Favorite,
        ServiceHeader,
        // A favourite or recent server row of the Recent tab.
        ServiceItem,
        CountryFlagSource,
        SearchField
    };

    // currentId while a whole country is chosen.
    static const QString searchMarker;

    ServerListModel(Kind kind, Settings *settings, QObject *parent = nullptr);

    // The qrc URL of a country's flag image; the unknown flag for headers and codes without an image.
    static QString flagImageSource(const QString &code);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString currentId() const { return m_currentId; }
    const Servers &allServers() const { return m_allServers; }

    QString locationText() const;
    QString locationImageSource() const;
    QString serverIp() const;
    bool isEmpty() const { return !m_rows.isEmpty(); }

    Q_INVOKABLE QString attrBasicLabelText(int indexOfThisDelegate) const;
    Q_INVOKABLE QString attrCountryFlagSource(int indexOfThisDelegate) const;
    Q_INVOKABLE bool attrExpandable(int indexOfThisDelegate) const;
    Q_INVOKABLE bool attrFavoriteIconVisible(int indexOfThisDelegate) const;
    Q_INVOKABLE bool attrVisible(int indexOfThisDelegate, QString searchPhrase) const;
    Q_INVOKABLE bool expandableModel() const { return m_kind != Recommended; }
    Q_INVOKABLE void collapseAll();
    Q_INVOKABLE void expandAll();
    Q_INVOKABLE void expandCurrentItem(const QString &serverId, bool expand);
    Q_INVOKABLE void setFavorite(const QString &serverId, bool set = true);
    Q_INVOKABLE void updateCurrentServer(const QString &serverId, bool notify = true);

public slots:
    void createServerList(const Servers &serverList, bool notyfy = true);
    void createRecentServerList(const Servers &serverList);
    void setServerList(const Servers &serverList);
    void appendRecentServer(const Server &server);

signals:
    void expandableStateChanged(const QString &srvId, bool expand);
    void isEmptyChanged(bool empty);
    void locationImageSourceChanged(const QString &locationImageSource);
    void locationTextChanged(const QString &locationText);
    void searchCountry(const QString &countryCode, const QString &locationImageSource);
    void serverIpChanged(const QString &ip);

private:
    bool isServiceItem(const Server &row) const { return m_kind == Recent && !row.serviceHeader; }
    // Logs the out-of-range index.
    bool isRowIndex(int index) const;
    int rowOfId(const QString &id) const;
    int headerRow(const QString &marker) const;
    Server currentServer() const;
    void removeAllRows();
    void insertRowsAt(int row, const Servers &servers);
    void removeRowsAfter(int row, int count);
    void allDataChanged();
    void refreshRecentSection(bool expanded);
    void chooseCountry(const QString &key);
    void chooseServer(QString key, bool notify);
    void announceCurrent();

    const Kind m_kind;
    Settings *const m_settings;
    QString m_currentId;
    Servers m_rows;
    Servers m_allServers;
    Servers m_rootRows;
    bool m_recommendedMode = false;
    bool m_recentExpanded = false;
    bool m_favoritesExpanded = false;
    bool m_currentNotified = false;
};
