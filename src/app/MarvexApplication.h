#pragma once
// The program marvex around its windows: it reads the command line, chooses and opens the
// workspace, starts up, puts Qt's own texts in the language of the settings and creates the
// main window, which then only shows. The layer above the windows, as the executable is.
#include "foundation/Result.h"

#include <QString>
#include <memory>

class QApplication;

namespace marvex {

struct AppContext;
class MessageTable;
class Prompter;
class TFMarvexeFirmWare;

struct StartedProgram {
    std::unique_ptr<TFMarvexeFirmWare> mainWindow;
    // What went wrong at start-up, for an error box once the window is up: Marvex.xml that
    // could not be read (kept aside as Marvex.xml.bad, or left as it is), shipped language files
    // that could not be copied. Empty when nothing did.
    QString problem;
};

// Opens the context's workspace for the window, which writes there (openWorkspace: an unreadable
// Marvex.xml is kept aside), uses Qt's translations of the language in use and creates the main
// window. Refused with the reason when the workspace cannot be used (builtin's texts).
Result<StartedProgram> startProgram(AppContext& context, Prompter& prompter, const MessageTable& builtin);

class MarvexApplication {
public:
    // app: the program's QApplication, with its command line.
    explicit MarvexApplication(QApplication& app);

    // Options: --workspace DIR (DIR takes the workspace's role, see chooseWorkspace; an empty
    // name or a folder that cannot be used ends the program with 2), --smoke (start as usual,
    // exit with 0 as soon as the event loop runs, without writing the settings). Returns the
    // exit code.
    int run();

private:
    QApplication& app_;
};

} // namespace marvex
