/*
 * Builds the command of an updater as a program path and a list of tokens, then turns it into what
 * the process launcher takes: one string on Windows, separate arguments elsewhere. The updaters
 * get their arguments by position, so the order in which tokens are added matters. startUpdater
 * does not check that the program exists; updaterPresent has to be asked before it.
 */
#include "core/update/CommandLines.h"

#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"
#include "foundation/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace marvex {

namespace {

QChar separator(PathStyle style)
{
    return style == PathStyle::Windows ? QLatin1Char('\\') : QLatin1Char('/');
}

// The Posix style leaves the path untouched, backslashes included, since they are ordinary
// characters in a POSIX file name.
QString inStyle(QString path, PathStyle style)
{
    if (style == PathStyle::Windows)
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

// The path of name inside folder, in the style's separators.
QString join(const QString& folder, const QString& name, PathStyle style)
{
    // Only the folder is converted; name is appended as it is, so separators inside it must
    // already be in the style. The folder should not end in a separator, as one is added here.
    return inStyle(folder, style) + separator(style) + name;
}

void addActions(UpdaterCommand& command, const UpdateActions& actions)
{
    // An action that is off still takes its place, so there are four tokens in any case: with only
    // firmware and configuration on they read FW NO PW NO.
    auto token = [](bool on, const char* text) { return CommandToken{QLatin1String(on ? text : "NO"), false}; };
    command.tokens << token(actions.firmware, "FW") << token(actions.readFirmware, "FR")
                   << token(actions.configuration, "PW") << token(actions.readConfiguration, "PR");
}

} // namespace

PathStyle nativePathStyle()
{
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

// The program itself is not part of the result; launchCommand passes it on separately.
QString UpdaterCommand::windowsCommandLine() const
{
    QStringList parts;
    for (const CommandToken& t : tokens)
        parts << (t.quoted ? QLatin1Char('"') + t.text + QLatin1Char('"') : t.text);
    return parts.join(QLatin1Char(' '));
}

QStringList UpdaterCommand::arguments() const
{
    QStringList parts;
    for (const CommandToken& t : tokens)
        parts << t.text;
    return parts;
}

UpdateFolders updateFolders(const Workspace& workspace, const ActiveConfiguration& configuration)
{
    // The values must stand in the order of the struct's members. All three are texts, so swapped
    // ones would still compile.
    return {workspace.root(), workspace.master(), configuration.folder};
}

UpdaterCommand serialUpdateCommand(const UpdateFolders& folders, const QString& port, const UpdateActions& actions,
                                   PathStyle style)
{
    UpdaterCommand command;
    command.program = join(folders.programs, QLatin1String(kSerialUpdater), style);
    // Without the C++ escapes the prefix is \\.\, the device form that Windows needs to open ports
    // above COM9: COM12 becomes \\.\COM12. It is the same in either path style.
    command.tokens << CommandToken{QStringLiteral("\\\\.\\") + port, false};
    addActions(command, actions);
    const QChar sep = separator(style);
    command.tokens << CommandToken{join(folders.master, QStringLiteral("sim30418.sim"), style), true}
                   << CommandToken{join(folders.configuration, QStringLiteral("bin") + sep, style), true};
    return command;
}

UpdaterCommand ethernetUpdateCommand(const UpdateFolders& folders, const QString& address, const UpdateActions& actions,
                                     PathStyle style)
{
    UpdaterCommand command;
    command.program = join(folders.programs, QLatin1String(kEthernetUpdater), style);
    command.tokens << CommandToken{address, false} << CommandToken{QLatin1String(kEthernetUpdatePort), false};
    addActions(command, actions);
    // The name given to join below has a separator of its own, so it is built with the style's
    // sign: the folder C:/p gives C:\p\bin\bank.bin in the Windows style.
    const QChar sep = separator(style);
    command.tokens << CommandToken{join(folders.master, QStringLiteral("sim30418K.sim"), style), true}
                   << CommandToken{
                          join(folders.configuration, QStringLiteral("bin") + sep + QStringLiteral("bank.bin"), style),
                          true};
    return command;
}

QString findWine()
{
    return QStandardPaths::findExecutable(QStringLiteral("wine"));
}

bool isWindowsProgram(const QString& path)
{
    // Only a regular file is opened: a FIFO of that name would hold the open up.
    QFile file(path);
    // A file that is absent, cannot be opened or is shorter than two bytes gives false.
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.read(2) == "MZ";
}

platform::LaunchCommand launchCommand(const UpdaterCommand& command, const QString& wineProgram)
{
    platform::LaunchCommand launch;
#ifdef Q_OS_WIN
    Q_UNUSED(wineProgram);
    launch.program = command.program.toStdString();
    launch.commandLine = command.windowsCommandLine().toStdString();
#else
    QStringList arguments = command.arguments();
    QString program = command.program;
    // The program's path must be put in front of the arguments before program is replaced. With
    // wine at /usr/bin/wine, /p/x.exe and its tokens become /usr/bin/wine with the arguments
    // /p/x.exe and then the tokens. Without wine, or for a file that lacks the mark, program and
    // arguments stay as they are.
    if (!wineProgram.isEmpty() && isWindowsProgram(program)) {
        arguments.prepend(program);
        program = wineProgram;
    }
    launch.program = program.toStdString();
    for (const QString& a : arguments)
        launch.arguments.push_back(a.toStdString());
#endif
    return launch;
}

Result<> updaterPresent(const UpdaterCommand& command, const MessageTable& messages)
{
    // isFile also refuses a folder of that name, while a link to a file counts as the file.
    const QFileInfo program(command.program);
    if (program.isFile())
        return {};
    return fail(
        messages.msg(Msg::UpdaterMissing).arg(program.fileName(), QDir::toNativeSeparators(program.absolutePath())));
}

void startUpdater(platform::ProcessLauncher& launcher, const UpdaterCommand& command)
{
    // Wine is looked up anew at each start, so a change to the PATH search takes effect without a
    // restart. On Windows launchCommand ignores the result.
    launcher.Start_Program(launchCommand(command, findWine()));
}

} // namespace marvex
