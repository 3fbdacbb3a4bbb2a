/*
 * Encrypts and decrypts records of the form version byte (3), flags byte, then a chained body of
 * one random byte, an optional integrity block and the optionally compressed payload. chain XORs
 * each byte with a key byte and the previous output byte, so the random first byte changes every
 * later byte and equal inputs give different records. The string forms wrap the same records as
 * UTF-8 inside Base64. setKey must come before any call; otherwise each call reports ErrorNoKeySet
 * and returns empty.
 */
#include "common/CredentialCipher.h"

#include "common/Log.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QRandomGenerator>

namespace {
const QString sender = QStringLiteral("CredentialCipher");
constexpr char version = 3;
constexpr char flagCompression = 0x01;
constexpr char flagChecksum = 0x02;
constexpr char flagHash = 0x04;
constexpr int checksumSize = 2;
constexpr int hashSize = 20;

QByteArray checksumBlock(const QByteArray &data)
{
    QByteArray block;
    QDataStream stream(&block, QIODevice::WriteOnly);
    // qChecksum gives 16 bits and QDataStream writes them big-endian, which is why checksumSize is
    // 2.
    stream << qChecksum(data.constData(), static_cast<uint>(data.size()));
    return block;
}

QByteArray sha1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}
} // namespace

CredentialCipher::CredentialCipher()
    : m_randomByte([] { return static_cast<quint8>(QRandomGenerator::global()->bounded(256)); })
{
}

void CredentialCipher::setKey(quint64 key)
{
    m_key = key;
    // Byte 0 is the key's lowest byte: key 0x0102 gives parts 0x02, 0x01 and six zeros.
    m_keyParts.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyParts[i] = static_cast<char>((m_key >> (8 * i)) & 0xFF);
}

bool CredentialCipher::hasKey() const
{
    // Empty until setKey is first called.
    if (!m_keyParts.isEmpty())
        return true;
    Log::warning(sender) << "No key set.";
    return false;
}

void CredentialCipher::chain(QByteArray &body) const
{
    char last = 0;
    for (int i = 0; i < body.size(); ++i) {
        // Output byte i is input ^ key part (i % 8) ^ output byte i-1, with 0 before the first
        // byte.
        body[i] = static_cast<char>(body.at(i) ^ m_keyParts.at(i % 8) ^ last);
        last = body.at(i);
    }
}

void CredentialCipher::unchain(QByteArray &body) const
{
    char last = 0;
    for (int i = 0; i < body.size(); ++i) {
        const char current = body.at(i);
        // Reverses chain by using the previous stored byte, not the restored one.
        body[i] = static_cast<char>(current ^ last ^ m_keyParts.at(i % 8));
        last = current;
    }
}

QByteArray CredentialCipher::encryptToByteArray(const QByteArray &plain)
{
    if (!hasKey()) {
        m_lastError = ErrorNoKeySet;
        return {};
    }

    QByteArray payload = plain;
    char flags = 0;
    // Auto keeps the compressed form only when it is strictly smaller; the flag tells decrypt
    // which form was kept.
    if (m_compressionMode == CompressionAlways) {
        payload = qCompress(payload, 9);
        flags |= flagCompression;
    } else if (m_compressionMode == CompressionAuto) {
        const QByteArray compressed = qCompress(payload, 9);
        if (compressed.size() < payload.size()) {
            payload = compressed;
            flags |= flagCompression;
        }
    }

    QByteArray integrity;
    // The checksum or hash covers the payload after compression.
    if (m_protectionMode == ProtectionChecksum) {
        integrity = checksumBlock(payload);
        flags |= flagChecksum;
    } else if (m_protectionMode == ProtectionHash) {
        integrity = sha1(payload);
        flags |= flagHash;
    }

    QByteArray body;
    body.reserve(1 + integrity.size() + payload.size());
    body.append(static_cast<char>(m_randomByte()));
    body.append(integrity);
    body.append(payload);
    chain(body);

    m_lastError = ErrorNoError;
    return QByteArray(1, version) + QByteArray(1, flags) + body;
}

QByteArray CredentialCipher::decryptToByteArray(const QByteArray &cipher)
{
    if (!hasKey()) {
        m_lastError = ErrorNoKeySet;
        return {};
    }
    // A record shorter than the two header bytes plus the random byte returns empty and leaves
    // m_lastError as it was.
    if (cipher.size() < 3)
        return {};
    if (cipher.at(0) != version) {
        Log::warning(sender) << "Invalid version or not a cyphertext.";
        m_lastError = ErrorUnknownVersion;
        return {};
    }

    const char flags = cipher.at(1);
    // Unchaining must run over the whole body before the random byte is dropped, because each byte
    // depends on its predecessor.
    QByteArray body = cipher.mid(2);
    unchain(body);
    body.remove(0, 1);

    // The checksum flag is tested first, so with both flags set only the checksum is checked; with
    // neither, nothing is.
    if (flags & flagChecksum) {
        if (body.size() < checksumSize) {
            m_lastError = ErrorIntegrityFailed;
            return {};
        }
        const QByteArray stored = body.left(checksumSize);
        body.remove(0, checksumSize);
        if (stored != checksumBlock(body)) {
            m_lastError = ErrorIntegrityFailed;
            return {};
        }
    } else if (flags & flagHash) {
        if (body.size() < hashSize) {
            m_lastError = ErrorIntegrityFailed;
            return {};
        }
        const QByteArray stored = body.left(hashSize);
        body.remove(0, hashSize);
        if (stored != sha1(body)) {
            m_lastError = ErrorIntegrityFailed;
            return {};
        }
    }

    // Decompression runs last, mirroring encryption, since the integrity data covers the
    // compressed bytes.
    if (flags & flagCompression)
        body = qUncompress(body);

    m_lastError = ErrorNoError;
    return body;
}

QString CredentialCipher::encryptToString(const QString &plain)
{
    return QString::fromLatin1(encryptToByteArray(plain.toUtf8()).toBase64());
}

QString CredentialCipher::decryptToString(const QString &cipher)
{
    // Text that is not valid Base64 is reported the same way as a wrong version.
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(cipher.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        Log::warning(sender) << "Invalid version or not a cyphertext.";
        m_lastError = ErrorUnknownVersion;
        return {};
    }
    return QString::fromUtf8(decryptToByteArray(decoded.decoded));
}
