// The updaters' command lines: the Windows string exactly, the POSIX argument list exactly,
// and what the launcher is handed on POSIX (with and without wine).
#include "TestSupport.h"
#include "core/update/CommandLines.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// Every combination of the four boxes, with the tokens it gives.
struct Combination {
    // There is one token for each box, in the order of the boxes; an unticked box gives NO in its
    // place, so the number of arguments stays the same.
    UpdateActions actions;
    QStringList tokens;
};
std::vector<Combination> allCombinations()
{
    std::vector<Combination> all;
    // Each of the four low bits is one box, the lowest the first. With bits = 5 the first and
    // third are ticked, and the tokens are FW NO PW NO.
    for (int bits = 0; bits < 16; ++bits) {
        Combination c;
        // The values are given by position, so the fields of UpdateActions must keep the order of
        // the tokens on the next line.
        c.actions = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
        c.tokens << QString::fromLatin1(bits & 1 ? "FW" : "NO") << QString::fromLatin1(bits & 2 ? "FR" : "NO")
                 << QString::fromLatin1(bits & 4 ? "PW" : "NO") << QString::fromLatin1(bits & 8 ? "PR" : "NO");
        all.push_back(c);
    }
    return all;
}

// The folders contain blanks, which makes the quoting visible, and use forward slashes, which the
// Windows style has to turn into backslashes.
const UpdateFolders kWindowsFolders{QStringLiteral("C:/Program Files/Marvex"),
                                    QStringLiteral("C:/Program Files/Marvex/MASTER"),
                                    QStringLiteral("C:/Program Files/Marvex/PROJECTS/Line 2")};
const UpdateFolders kPosixFolders{QStringLiteral("/opt/mar vex"), QStringLiteral("/opt/mar vex/MASTER"),
                                  QStringLiteral("/opt/mar vex/PROJECTS/Line 2")};

} // namespace

// The serial updater gets the port, the four tokens, the simulation file and the bin folder, in
// this order. All 16 combinations must leave the other arguments untouched.
TEST(CommandLines, SerialForEveryCombinationOfBoxes)
{
    for (const Combination& c : allCombinations()) {
        const QString actions = c.tokens.join(QLatin1Char(' '));
        const UpdaterCommand win =
            serialUpdateCommand(kWindowsFolders, QStringLiteral("COM12"), c.actions, PathStyle::Windows);
        // The program path is kept apart from the command line and carries no quotes, although it
        // contains blanks.
        EXPECT_EQ(win.program, QStringLiteral("C:\\Program Files\\Marvex\\Ser_30418_Update.exe"));
        EXPECT_EQ(win.windowsCommandLine(),
                  QStringLiteral("\\\\.\\COM12 ") + actions
                      + QStringLiteral(" \"C:\\Program Files\\Marvex\\MASTER\\sim30418.sim\" "
                                       "\"C:\\Program Files\\Marvex\\PROJECTS\\Line 2\\bin\\\""));

        const UpdaterCommand posix =
            serialUpdateCommand(kPosixFolders, QStringLiteral("COM3"), c.actions, PathStyle::Posix);
        EXPECT_EQ(posix.program, QStringLiteral("/opt/mar vex/Ser_30418_Update.exe"));
        // In the argument list a path with blanks is one entry and needs no quotes. The port keeps
        // its Windows device form, as the updater is a Windows program here too; the paths keep
        // forward slashes.
        const QStringList expected = QStringList{QStringLiteral("\\\\.\\COM3")} + c.tokens
                                     + QStringList{QStringLiteral("/opt/mar vex/MASTER/sim30418.sim"),
                                                   QStringLiteral("/opt/mar vex/PROJECTS/Line 2/bin/")};
        EXPECT_EQ(posix.arguments(), expected);
    }
}

TEST(CommandLines, EthernetForEveryCombinationOfBoxes)
{
    for (const Combination& c : allCombinations()) {
        const QString actions = c.tokens.join(QLatin1Char(' '));
        // The address exactly as typed, a leading zero kept.
        const UpdaterCommand win =
            ethernetUpdateCommand(kWindowsFolders, QStringLiteral("192.168.02.205"), c.actions, PathStyle::Windows);
        EXPECT_EQ(win.program, QStringLiteral("C:\\Program Files\\Marvex\\TCP_30418_Update.exe"));
        // The port number 2007 follows the address. The last argument is the file bank.bin, where
        // the serial updater is given the folder, and the simulation file is another one.
        EXPECT_EQ(win.windowsCommandLine(),
                  QStringLiteral("192.168.02.205 2007 ") + actions
                      + QStringLiteral(" \"C:\\Program Files\\Marvex\\MASTER\\sim30418K.sim\" "
                                       "\"C:\\Program Files\\Marvex\\PROJECTS\\Line 2\\bin\\bank.bin\""));

        // An address that contains a blank and a token stays one argument, so the text typed
        // cannot move the tokens after it.
        const UpdaterCommand posix =
            ethernetUpdateCommand(kPosixFolders, QStringLiteral("10.0.0.1 FW"), c.actions, PathStyle::Posix);
        EXPECT_EQ(posix.program, QStringLiteral("/opt/mar vex/TCP_30418_Update.exe"));
        const QStringList expected = QStringList({QStringLiteral("10.0.0.1 FW"), QStringLiteral("2007")}) + c.tokens
                                     + QStringList{QStringLiteral("/opt/mar vex/MASTER/sim30418K.sim"),
                                                   QStringLiteral("/opt/mar vex/PROJECTS/Line 2/bin/bank.bin")};
        EXPECT_EQ(posix.arguments(), expected);
    }
}

TEST(CommandLines, FoldersComeFromTheWorkspaceAndTheOpenConfiguration)
{
    TempWorkspace ws;
    ws.makeConfiguration(QStringLiteral("my conf"));
    const UpdaterCommand command = serialUpdateCommand(updateFolders(ws.ctx->workspace, ws.ctx->configuration),
                                                       QStringLiteral("COM1"), UpdateActions{}, PathStyle::Posix);
    EXPECT_EQ(command.program, ws.path(QStringLiteral("Ser_30418_Update.exe")));
    // The first five arguments are the port and the four tokens; mid(5) leaves the two paths.
    EXPECT_EQ(command.arguments().mid(5), QStringList({ws.path(QStringLiteral("MASTER/sim30418.sim")),
                                                       ws.path(QStringLiteral("PROJECTS/my conf/bin/"))}));
}

TEST(CommandLines, PosixLaunchStartsAWindowsProgramThroughWineWhenThereIsOne)
{
    MARVEX_SKIP_ON_WINDOWS("how Linux starts a Windows updater");
    TempWorkspace ws;
    ws.makeConfiguration(QStringLiteral("c"));
    const QString updater = ws.path(QStringLiteral("Ser_30418_Update.exe"));
    const UpdaterCommand command = serialUpdateCommand(updateFolders(ws.ctx->workspace, ws.ctx->configuration),
                                                       QStringLiteral("COM1"), UpdateActions{}, PathStyle::Posix);
    std::vector<std::string> arguments;
    for (const QString& a : command.arguments())
        arguments.push_back(a.toStdString());
    // Through wine the updater's path becomes the first argument, and its own arguments follow
    // unchanged.
    std::vector<std::string> throughWine{updater.toStdString()};
    throughWine.insert(throughWine.end(), arguments.begin(), arguments.end());

    struct Case {
        QByteArray fileStart; // empty: no file
        QString wine;
        std::string program;
        std::vector<std::string> arguments;
    };
    // Wine is used if the file begins with MZ and a wine path is given. Without wine, with a
    // script in place of the updater, or with no file at all, the updater's path is started
    // directly. The first bytes decide, not the .exe in the name.
    const Case cases[] = {
        {"MZ\x90\0", QStringLiteral("/usr/bin/wine"), "/usr/bin/wine", throughWine},
        {"MZ\x90\0", QString(), updater.toStdString(), arguments},
        {"#!/bin/sh\n", QStringLiteral("/usr/bin/wine"), updater.toStdString(), arguments},
        {QByteArray(), QStringLiteral("/usr/bin/wine"), updater.toStdString(), arguments},
    };
    for (const Case& c : cases) {
        // The file of the case before is removed first; otherwise the case without a file would
        // still find the script.
        QFile::remove(updater);
        if (!c.fileStart.isEmpty())
            writeFile(updater, c.fileStart);
        const platform::LaunchCommand launch = launchCommand(command, c.wine);
        EXPECT_EQ(launch.program, c.program) << c.fileStart.toStdString();
        EXPECT_EQ(launch.arguments, c.arguments) << c.fileStart.toStdString();
        EXPECT_FALSE(launch.hidden);
    }
}
