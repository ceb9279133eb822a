#include "balloonhints.h"
#include "tform1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumbrel"));
    installBalloonHints(application);

    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
