#include <QtTest>

class TestServer : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
