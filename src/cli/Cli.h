#pragma once
// marvex-cli: the configurator's rules without a display. Each command lives in its own file
// and receives the shared context and its own arguments (after the command word).
#include "core/shell/AppContext.h"
#include "core/image/USaveBincc.h"

#include <QStringList>
#include <QTextStream>
#include <optional>

namespace marvex::cli {

// Exit codes: 0 success, 1 input refused, 2 a file unreadable (or a usage error).
enum Exit { Ok = 0, Refused = 1, Unreadable = 2 };

struct Cli {
    AppContext& ctx;
    QTextStream& out;
    QTextStream& err;
};

int cmdNew(Cli& cli, const QStringList& args);
int cmdList(Cli& cli, const QStringList& args);
int cmdLang(Cli& cli, const QStringList& args);
int cmdCheck(Cli& cli, const QStringList& args);
int cmdBuild(Cli& cli, const QStringList& args);
int cmdDump(Cli& cli, const QStringList& args);
int cmdGsd(Cli& cli, const QStringList& args);
int cmdUpdate(Cli& cli, const QStringList& args);

// Builds the active configuration's device image and writes bin/bank.bin. On failure prints
// the reason on stderr, sets exitCode (Unreadable for a file that cannot be parsed or written,
// Refused for a value the image cannot take) and returns nothing.
std::optional<DeviceImage> buildAndWriteImage(Cli& cli, int& exitCode);

// Opens the named configuration for a command; prints message 18 and returns false when its
// folder does not exist.
bool openConfiguration(Cli& cli, const QString& name);

} // namespace marvex::cli
