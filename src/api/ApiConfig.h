#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Where the backend API is and how far to trust it; the deployment's values unless a test says otherwise.
struct ApiConfig {
    static ApiConfig fromDeployment();

    // Host name, optionally with ":port".
    QString apiHost;
    QString serverListUrl;
    QString apiToken;
    QString serverPublicKey;
    // Trusted in addition to the system's CAs.
    QList<QSslCertificate> caCertificates;
    int timeoutMs = 20000;
};
