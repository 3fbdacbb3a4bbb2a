#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Byte-chained XOR cipher with a 64-bit key that keeps stored credentials unreadable at a glance.
// The record format is fixed: values written by earlier installations must stay readable.
class CredentialCipher {
public:
    enum CompressionMode { CompressionAuto, CompressionAlways, CompressionNever };
    enum ProtectionMode { ProtectionNone, ProtectionChecksum, ProtectionHash };
    enum Error { ErrorNoError, ErrorNoKeySet, ErrorUnknownVersion, ErrorIntegrityFailed };

    CredentialCipher();

    void setKey(quint64 key);
    void setCompressionMode(CompressionMode mode) { m_compressionMode = mode; }
    void setProtectionMode(ProtectionMode mode) { m_protectionMode = mode; }
    // The leading random byte; tests fix it to check exact records.
    void setRandomByteSource(std::function<quint8()> source) { m_randomByte = std::move(source); }

    QByteArray encryptToByteArray(const QByteArray &plain);
    QByteArray decryptToByteArray(const QByteArray &cipher);
    QString encryptToString(const QString &plain);
    QString decryptToString(const QString &cipher);

    Error lastError() const { return m_lastError; }

private:
    void chain(QByteArray &body) const;
    void unchain(QByteArray &body) const;
    bool hasKey() const;

    quint64 m_key = 0;
    QByteArray m_keyParts;
    CompressionMode m_compressionMode = CompressionAuto;
    ProtectionMode m_protectionMode = ProtectionChecksum;
    Error m_lastError = ErrorNoError;
    std::function<quint8()> m_randomByte;
};
