#pragma once

#include <QFile>
#include <QObject>
#include <QString>

// Owns the log file of this process: rotation, line format and the Qt message handler.
class Logger : public QObject {
    Q_OBJECT

public:
    // Where the log lives; the client and the console tools differ only in these values.
    struct Layout {
        QString baseFolder;
        QString folderName;
        QString fileName;
    };

    // Per-user application data folder, "logs", a new "<start time>-app.log" per start.
    static Layout clientLayout();
    // Shared data folder itself, "<executable base name>.log" appended to on every run.
    static Layout toolLayout();

    // The layout is taken on the first call only.
    static Logger *instance(const Layout &layout = clientLayout());

    bool init();
    QString logFilePath() const;
    QString currentFolderPath() const { return m_folderPath; }

    Q_INVOKABLE void openLogFolder() const;
    Q_INVOKABLE void qmlLog(const QString &objectName, const QString &message) const;
    static void logSection(const QString &objectName, const QString &title);

    // Keeps the newest keep - 1 files of the suffix so that the new file makes keep.
    static void rotate(const QString &folderPath, const QString &suffix, int keep);

    static constexpr int maxLogFiles = 10;

private:
    explicit Logger(const Layout &layout);
    static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void writeLine(const QString &line);

    Layout m_layout;
    QFile m_file;
    QString m_folderPath;
    bool m_initialized = false;
};
