/*
 * Builds the modal failure box with a Close button and a Show logs button that opens the log
 * folder.
 */
#include "app/CriticalErrorBox.h"

#include "common/Logger.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

int showCriticalErrorBox(const QString &title)
{
    QMessageBox box(QMessageBox::Critical, title,
        QCoreApplication::translate("Application", "Critical error, exiting (Click 'Show logs' for details)."));
    box.addButton(QCoreApplication::translate("Application", "Close"), QMessageBox::AcceptRole);
    QPushButton *showLogs
        = box.addButton(QCoreApplication::translate("Application", "Show logs"), QMessageBox::ActionRole);
    // The box must stay open when the logs are shown.
    showLogs->disconnect();
    QObject::connect(showLogs, &QPushButton::clicked, Logger::instance(), &Logger::openLogFolder);
    box.exec();
    // The same code whichever button closed the box.
    return -1;
}
