/*
 * Fills ApiConfig from the build's deployment values. The CA data is parsed as PEM, so an empty or
 * unreadable block adds no certificates.
 */
#include "api/ApiConfig.h"

#include "deployment/Deployment.h"

ApiConfig ApiConfig::fromDeployment()
{
    ApiConfig config;
    config.apiHost = Deployment::apiHost();
    config.serverListUrl = Deployment::serverListUrl();
    config.apiToken = Deployment::apiToken();
    config.serverPublicKey = Deployment::wireGuardServerPublicKey();
    config.caCertificates = QSslCertificate::fromData(Deployment::apiCaCertificate(), QSsl::Pem);
    return config;
}
