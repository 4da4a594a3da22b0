// marvex: the configurator (MarvexApplication tells its options).
#include "app/MarvexApplication.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return marvex::MarvexApplication(app).run();
}
