#pragma once
// The one file dialog of the program. It opens in the folder last used for the kind of file
// (the configuration's folder the first time), proposes the name it is given, has a short
// title, adds the filter's extension to a saved name without one and keeps the chosen folder
// for the next time. The windows ask for a file through it, or through a chooser a test sets.
#include "core/shell/FileChoice.h"

#include <QString>

class QWidget;

namespace marvex {

struct AppContext;

struct FileRequest {
    FileKind kind = FileKind::Csv;
    bool save = true;
    QString title;        // a short title from the message table
    QString filter;       // one filter: "CSV file (*.csv)"
    QString proposedName; // the name proposed in the folder (save only), empty for none
    const char* objectName = "FileDialog";
};

// Runs the dialog; the chosen path, or empty when cancelled. A save asks no overwrite
// question of its own: the windows ask theirs.
QString chooseFile(AppContext& ctx, QWidget* parent, const FileRequest& request);

} // namespace marvex
