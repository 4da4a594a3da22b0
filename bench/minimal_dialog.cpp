// The reference for the start-up benchmark: a minimal Qt Widgets program that creates one
// dialog and exits as soon as the event loop runs, as `marvex --smoke` does.
#include <QApplication>
#include <QDialog>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.show();
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
