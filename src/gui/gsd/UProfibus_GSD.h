#pragma once
// The "PROFIBUS GSD" step of the main window: reads the area sizes of the open configuration,
// asks where to save the GSD file, confirms overwriting and writes it.
#include "gui/common/FileDialogs.h"

#include <QString>
#include <functional>

class QWidget;

namespace marvex {

class Prompter;

struct AppContext;
class MessageTable;

// Asks for the file name to save under; returns an empty text when the user cancels. None
// given: the program's file dialog (chooseFile).
using GsdFileChooser = std::function<QString(QWidget* parent, const FileRequest& request)>;

// The filter of the save dialog: the translated name, then " (*.gsd)".
QString gsdFileFilter(const MessageTable& messages);

// Runs the step on the active configuration. Returns true when a file was written.
bool Create_GSD_File(AppContext& ctx, Prompter& prompter, QWidget* parent, const GsdFileChooser& chooseFile = {});

} // namespace marvex
