/*
 * Sets the application's identity, starts the app with the arguments after the program name,
 * reports each rejected argument on standard error, then runs the event loop.
 */
#include "app/vantrel_app.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("subrook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Subrook"));
    QApplication::setDesktopFileName(QStringLiteral("subrook"));

    subrook::VantrelApp app;
    QStringList rejected;
    app.start(QApplication::arguments().mid(1), &rejected);
    QTextStream err(stderr);
    for (const QString& argument : rejected) {
        err << "subrook: not an SRT, FCPXML or FCPXMLD document: " << argument << '\n';
    }
    err.flush();
    return QApplication::exec();
}
