#pragma once

#include <QObject>
#include <QStringList>

// A program that keelhaven runs for the client; follows the service's status lines for its name.
class ServiceProcess : public QObject {
    Q_OBJECT

public:
    enum State { NotRunning = 0, Starting = 1, Running = 2 };

    explicit ServiceProcess(const QString &name, QObject *parent = nullptr);

    // The first element is the program's full path, the rest its arguments.
    void start(const QStringList &arguments);

    int state() const { return m_state; }
    QString name() const { return m_name; }

signals:
    void started();
    void finished(int state);
    void error(int error);

public slots:
    virtual void start(const QString &command);
    virtual void stop(const QString &command);
    void onProcessOutput(const QString &output);

private:
    QString m_name;
    int m_state = NotRunning;
};
