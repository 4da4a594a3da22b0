// Writes the Windows command lines that the serial and Ethernet update dialogs build, one a
// line (UTF-8), into the file named by the first argument: configuration folders with
// blanks, double quotes and letters beyond ASCII, every port and address form the dialogs
// pass, and a few sets of actions. The Windows launcher tests start the recorder program
// with each of them and compare what it received.
#include "core/update/CommandLines.h"

#include <QCoreApplication>
#include <QFile>

using namespace marvex;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString programs = QStringLiteral("C:/Program Files/Marvex");
    const UpdateActions all;
    const UpdateActions writeOnly{true, false, true, false};
    const UpdateActions none{false, false, false, false};
    QByteArray lines;
    for (const QString& name : {QStringLiteral("Line 2"), QStringLiteral("Plant \"North\" 3"),
                                QStringLiteral("L\u00ednea S\u00fcd \u2039B\u203a"), QStringLiteral("a")}) {
        const UpdateFolders folders{programs, programs + QStringLiteral("/MASTER"),
                                    programs + QStringLiteral("/PROJECTS/") + name};
        for (const UpdateActions& actions : {all, writeOnly, none}) {
            for (const QString& port : {QStringLiteral("COM1"), QStringLiteral("COM12")})
                lines += serialUpdateCommand(folders, port, actions, PathStyle::Windows).windowsCommandLine().toUtf8()
                         + '\n';
            for (const QString& address : {QStringLiteral("192.168.2.205"), QStringLiteral("010.000.000.001")})
                lines +=
                    ethernetUpdateCommand(folders, address, actions, PathStyle::Windows).windowsCommandLine().toUtf8()
                    + '\n';
        }
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(lines) != lines.size() || !out.flush())
        return 1;
    return 0;
}
