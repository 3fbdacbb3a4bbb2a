/*
 * Tests CredentialCipher, which writes a record whose first byte is version 3 and whose second
 * byte holds flags, returned either raw or as Base64 text. Fixed vectors pin the exact output for
 * a fixed key and a fixed random byte supplied through setRandomByteSource. Round trips cover the
 * compression and protection modes, and the remaining tests cover a record made elsewhere,
 * lastError codes, changed bytes and a wrong key. Failed decryption gives an empty result and sets
 * lastError, so the tests check both.
 */
#include "common/CredentialCipher.h"

#include <QtTest>

namespace {
// The fixed vectors and the stored record below are only valid for this exact key.
constexpr quint64 testKey = Q_UINT64_C(0x0123456789ABCDEF);

CredentialCipher fixedCipher(quint8 randomByte)
{
    CredentialCipher cipher;
    cipher.setKey(testKey);
    // Replacing the random source makes encryption deterministic, which the byte-exact vectors
    // depend on.
    cipher.setRandomByteSource([randomByte] { return randomByte; });
    return cipher;
}
} // namespace

class TestCredentialCipher : public QObject {
    Q_OBJECT

private slots:
    void fixedVectors_data();
    void fixedVectors();
    void roundTrip_data();
    void roundTrip();
    void randomByteMakesRecordsDiffer();
    void hashRecordIsRead();
    void failures_data();
    void failures();
    void changedBodyFailsIntegrity_data();
    void changedBodyFailsIntegrity();
    void otherKeyReadsEmpty();
};

void TestCredentialCipher::fixedVectors_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("text, compression not kept")
        << QStringLiteral("Grüße, alice") << QByteArray::fromHex("0302b587c40a1f9906c4b41c9b32341d5735bf");
    QTest::newRow("empty text makes five bytes") << QString() << QByteArray::fromHex("0302b578d3");
}

void TestCredentialCipher::fixedVectors()
{
    QFETCH(QString, plain);
    QFETCH(QByteArray, record);

    CredentialCipher cipher = fixedCipher(0x5A);
    // The string form must be exactly the Base64 of the byte record.
    QCOMPARE(cipher.encryptToByteArray(plain.toUtf8()), record);
    QCOMPARE(cipher.encryptToString(plain), QString::fromLatin1(record.toBase64()));
    QCOMPARE(cipher.lastError(), CredentialCipher::ErrorNoError);
    // Decrypting needs no random source; the key alone restores the text.
    QCOMPARE(cipher.decryptToString(QString::fromLatin1(record.toBase64())), plain);
}

void TestCredentialCipher::roundTrip_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("protection");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("flags");

    // Long repetitive text, so compression actually shrinks it and CompressionAuto keeps it.
    const QString longText = QStringLiteral("password ").repeated(40);
    // The rows fix the flag bits: 0x01 marks compression, 0x02 a checksum and 0x04 a hash. So 0x03
    // is compressed with a checksum, 0x05 is compressed with a hash, and 0x00 is neither.
    QTest::newRow("auto keeps compression of long text")
        << int(CredentialCipher::CompressionAuto) << int(CredentialCipher::ProtectionChecksum) << longText << 0x03;
    QTest::newRow("auto drops compression of short text")
        << int(CredentialCipher::CompressionAuto) << int(CredentialCipher::ProtectionChecksum)
        << QStringLiteral("s3cr3t") << 0x02;
    QTest::newRow("always compresses short text")
        << int(CredentialCipher::CompressionAlways) << int(CredentialCipher::ProtectionChecksum)
        << QStringLiteral("s3cr3t") << 0x03;
    QTest::newRow("never compresses") << int(CredentialCipher::CompressionNever)
                                      << int(CredentialCipher::ProtectionChecksum) << longText << 0x02;
    QTest::newRow("hash protection") << int(CredentialCipher::CompressionAuto) << int(CredentialCipher::ProtectionHash)
                                     << longText << 0x05;
    QTest::newRow("no protection") << int(CredentialCipher::CompressionNever) << int(CredentialCipher::ProtectionNone)
                                   << QStringLiteral("日本語 text") << 0x00;
}

void TestCredentialCipher::roundTrip()
{
    QFETCH(int, compression);
    QFETCH(int, protection);
    QFETCH(QString, plain);
    QFETCH(int, flags);

    CredentialCipher cipher;
    cipher.setKey(testKey);
    cipher.setCompressionMode(CredentialCipher::CompressionMode(compression));
    cipher.setProtectionMode(CredentialCipher::ProtectionMode(protection));

    const QByteArray record = cipher.encryptToByteArray(plain.toUtf8());
    // Every mode writes version 3 in the first byte.
    QCOMPARE(record.at(0), char(3));
    QCOMPARE(int(record.at(1)), flags);
    QCOMPARE(QString::fromUtf8(cipher.decryptToByteArray(record)), plain);
    QCOMPARE(cipher.lastError(), CredentialCipher::ErrorNoError);
}

void TestCredentialCipher::randomByteMakesRecordsDiffer()
{
    CredentialCipher first = fixedCipher(0x01);
    CredentialCipher second = fixedCipher(0x02);
    const QString a = first.encryptToString(QStringLiteral("alice"));
    const QString b = second.encryptToString(QStringLiteral("alice"));
    // The random byte changes the record, but the reader does not need to know it: each cipher
    // reads the other's output.
    QVERIFY(a != b);
    QCOMPARE(first.decryptToString(b), QStringLiteral("alice"));
    QCOMPARE(second.decryptToString(a), QStringLiteral("alice"));
}

void TestCredentialCipher::hashRecordIsRead()
{
    // Written elsewhere with the hash flag and compression: SHA-1 block, then qCompress data.
    CredentialCipher cipher;
    cipher.setKey(testKey);
    // A record not produced by this test must decode to 50 repetitions of the text without error.
    QCOMPARE(cipher.decryptToString(QStringLiteral("AwUss/D/G89X9cHHm5yeA6JldI6fpPq/nJ26D368ERtqI9YdridVDG1b")),
        QStringLiteral("bob ").repeated(50));
    QCOMPARE(cipher.lastError(), CredentialCipher::ErrorNoError);
}

void TestCredentialCipher::failures_data()
{
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("warning");

    const QString noKey = QStringLiteral("CredentialCipher: No key set.");
    const QString notCipher = QStringLiteral("CredentialCipher: Invalid version or not a cyphertext.");
    // Without setKey, decrypting logs the no-key warning and reports ErrorNoKeySet.
    QTest::newRow("no key") << false << QStringLiteral("AwK1eNM=") << int(CredentialCipher::ErrorNoKeySet) << noKey;
    // Input that is not Base64 is reported the same way as a record with the wrong version.
    QTest::newRow("not Base64") << true << QStringLiteral("not*base64!") << int(CredentialCipher::ErrorUnknownVersion)
                                << notCipher;
    QTest::newRow("version 2") << true << QString::fromLatin1(QByteArray::fromHex("0202b578d3").toBase64())
                               << int(CredentialCipher::ErrorUnknownVersion) << notCipher;
    // Records cut short while a protection flag is set fail integrity, and these rows expect no
    // warning.
    QTest::newRow("checksum block cut short") << true << QString::fromLatin1(QByteArray::fromHex("0302b578").toBase64())
                                              << int(CredentialCipher::ErrorIntegrityFailed) << QString();
    QTest::newRow("hash block cut short") << true << QString::fromLatin1(QByteArray::fromHex("0304b578d3").toBase64())
                                          << int(CredentialCipher::ErrorIntegrityFailed) << QString();
    // A record holding only the version and flags decrypts to empty text while lastError stays
    // ErrorNoError.
    QTest::newRow("two bytes only") << true << QString::fromLatin1(QByteArray::fromHex("0302").toBase64())
                                    << int(CredentialCipher::ErrorNoError) << QString();
}

void TestCredentialCipher::failures()
{
    QFETCH(bool, withKey);
    QFETCH(QString, stored);
    QFETCH(int, error);
    QFETCH(QString, warning);

    CredentialCipher cipher;
    if (withKey)
        cipher.setKey(testKey);
    // Only rows with a warning register it, because an ignored message that never arrives fails
    // the test.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    QVERIFY(cipher.decryptToString(stored).isEmpty());
    QCOMPARE(int(cipher.lastError()), error);
}

void TestCredentialCipher::changedBodyFailsIntegrity_data()
{
    QTest::addColumn<int>("protection");
    QTest::newRow("checksum") << int(CredentialCipher::ProtectionChecksum);
    QTest::newRow("hash") << int(CredentialCipher::ProtectionHash);
}

void TestCredentialCipher::changedBodyFailsIntegrity()
{
    QFETCH(int, protection);

    CredentialCipher cipher;
    cipher.setKey(testKey);
    cipher.setProtectionMode(CredentialCipher::ProtectionMode(protection));
    const QByteArray record = cipher.encryptToByteArray("correct horse battery staple");
    // Every single changed byte after the random one must be caught.
    for (int i = 2; i < record.size(); ++i) {
        QByteArray changed = record;
        // XOR with 0x20 flips one bit, so the byte always differs from the original whatever its
        // value.
        changed[i] = char(changed.at(i) ^ 0x20);
        // The index is the failure message, so any position that slips through is named.
        QVERIFY2(cipher.decryptToByteArray(changed).isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(cipher.lastError(), CredentialCipher::ErrorIntegrityFailed);
    }
}

void TestCredentialCipher::otherKeyReadsEmpty()
{
    CredentialCipher writer = fixedCipher(0x5A);
    CredentialCipher reader;
    // XOR with 0xFF00 changes eight bits of the key, and the wrong key shows up as an integrity
    // failure rather than a version error.
    reader.setKey(testKey ^ Q_UINT64_C(0xFF00));
    QVERIFY(reader.decryptToString(writer.encryptToString(QStringLiteral("alice"))).isEmpty());
    QCOMPARE(reader.lastError(), CredentialCipher::ErrorIntegrityFailed);
}

QTEST_GUILESS_MAIN(TestCredentialCipher)
#include "tst_credentialcipher.moc"
