#pragma once
// The command lines of the serial and Ethernet updaters. They are built as a list of tokens:
// on Windows joined into the one command line (paths in double quotes), on POSIX handed to
// the program as separate arguments, so that no blank or quote in a path or an address can
// split an argument or add one.
#include "foundation/Result.h"
#include "platform/ProcessLauncher.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace marvex {

class MessageTable;
class Workspace;
struct ActiveConfiguration;

// The four actions of an update, each a token of its own: FW, FR, PW, PR, or NO when off.
struct UpdateActions {
    bool firmware = true;          // FW: write the firmware
    bool readFirmware = true;      // FR: read the firmware back
    bool configuration = true;     // PW: write the configuration image
    bool readConfiguration = true; // PR: read the configuration back
};

enum class PathStyle { Windows, Posix };
// The style of the platform the program runs on.
PathStyle nativePathStyle();

struct CommandToken {
    QString text;
    bool quoted = false; // a path: in double quotes on the Windows command line
};

struct UpdaterCommand {
    QString program; // full path of the updater
    QList<CommandToken> tokens;

    // The tokens joined by single blanks, paths in double quotes.
    QString windowsCommandLine() const;
    // The tokens as separate arguments, without quotes.
    QStringList arguments() const;
};

// The folders an update command names, in the form the workspace gives them.
struct UpdateFolders {
    QString programs;      // where the updater programs lie (the executable's folder)
    QString master;        // MASTER, with the firmware files
    QString configuration; // the configuration's folder, with bin/bank.bin
};
UpdateFolders updateFolders(const Workspace& workspace, const ActiveConfiguration& configuration);

inline constexpr const char* kSerialUpdater = "Ser_30418_Update.exe";
inline constexpr const char* kEthernetUpdater = "TCP_30418_Update.exe";
inline constexpr const char* kEthernetUpdatePort = "2007";

// Serial updater: \\.\PORT, the four actions, the firmware file sim30418.sim in MASTER and
// the image folder (the configuration's bin folder, ending in a separator).
UpdaterCommand serialUpdateCommand(const UpdateFolders& folders, const QString& port, const UpdateActions& actions,
                                   PathStyle style = nativePathStyle());
// Ethernet updater: the address as typed, the port 2007, the four actions, the firmware
// file sim30418K.sim in MASTER and the image file bin/bank.bin.
UpdaterCommand ethernetUpdateCommand(const UpdateFolders& folders, const QString& address, const UpdateActions& actions,
                                     PathStyle style = nativePathStyle());

// The wine program on the PATH, empty when there is none.
QString findWine();
// True when the file starts with "MZ", the mark of a Windows program.
bool isWindowsProgram(const QString& path);

// What the launcher starts on this platform. On POSIX a Windows program is started through
// wine (wineProgram) when wine is there, else the file is started as it is.
platform::LaunchCommand launchCommand(const UpdaterCommand& command, const QString& wineProgram);

// Whether the command's updater program is there. A missing one would end at once without a
// word, so it is refused first: the error (entry UpdaterMissing) names the program and the
// folder where it was looked for.
Result<> updaterPresent(const UpdaterCommand& command, const MessageTable& messages);

// Starts the updater through the launcher and waits as the launcher does.
void startUpdater(platform::ProcessLauncher& launcher, const UpdaterCommand& command);

} // namespace marvex
