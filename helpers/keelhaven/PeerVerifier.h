#pragma once

#include <QObject>
#include <QStringList>

class QWebSocket;

// Decides whether a connection comes from a permitted program, by the process that owns its peer socket.
class PeerVerifier : public QObject {
    Q_OBJECT

public:
    explicit PeerVerifier(const QStringList &permittedPrograms, QObject *parent = nullptr);

    bool isPermitted(const QWebSocket *socket) const;

private:
    QStringList m_permitted;
};
