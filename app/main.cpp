/*
 * Reads the command line, then either prints its answer and exits or sets up the application
 * object, translations and hints before the main window.
 */
#include "balloonhints.h"
#include "commandline.h"
#include "tform1.h"
#include "translations.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Help, the version and a bad option are answered before any display is needed.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.exitNow) {
        std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.error.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("lumbrel"));
    QApplication::setApplicationName(QStringLiteral("lumbrel"));
    QApplication::setApplicationVersion(programVersion());
    installQtTranslations(application);
    installBalloonHints(application);

    // Has to come before Form1 is built, whose constructor opens the store that
    // Database::defaultStore() names.
    if (!commandLine.store.isEmpty())
        Database::setDefaultStore(commandLine.store);
    TForm1 Form1;
    Form1.rememberWindow();
    Form1.show();
    // The zero timer fires only once exec() runs the event loop, after show(). The references stay
    // good because both objects live until main() returns.
    if (!commandLine.files.isEmpty())
        QTimer::singleShot(0, &Form1,
                           [&Form1, &commandLine] { Form1.importFiles(commandLine.files); });
    return QApplication::exec();
}
