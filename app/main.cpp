#include "balloonhints.h"
#include "tform1.h"
#include "translations.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("lumbrel"));
    QApplication::setApplicationName(QStringLiteral("lumbrel"));
    installQtTranslations(application);
    installBalloonHints(application);

    TForm1 Form1;
    Form1.rememberWindow();
    Form1.show();
    return QApplication::exec();
}
