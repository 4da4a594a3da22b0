#pragma once
// The folder that holds everything the program keeps: the executable's folder, or the one
// given with --workspace. Paths are computed once and never change.
#include "platform/Expected.h"

#include <QString>

namespace marvex {

// Why the workspace folder cannot be used.
struct WorkspaceProblem {
    enum Kind {
        NotAFolder,  // the name holds a file (or anything else that is no folder)
        NotCreated,  // the folder was missing and could not be made
        NotWritable, // no file can be created in it
    };
    Kind kind;
    // The system's reason; empty for NotAFolder.
    QString reason;
};

class Workspace {
public:
    Workspace() = default;
    explicit Workspace(const QString& root);

    const QString& root() const { return root_; }
    QString master() const;
    QString projects() const;
    QString language() const;
    QString settingsFile() const;
    // A program beside the executable (the updaters).
    QString program(const QString& fileName) const;
    // The folder of a configuration: PROJECTS + separator + name.
    QString configurationFolder(const QString& name) const;

    // Makes the root folder (with the folders above it) when it is missing, and proves that it
    // can be used: it is a folder, and with forWriting one that a file can be created in (a
    // temporary file, removed at once).
    Expected<void, WorkspaceProblem> makeRoot(bool forWriting) const;

    // Creates MASTER, PROJECTS and LANGUAGE, one level each, when missing; failures are
    // not reported.
    void createFolders() const;

private:
    QString root_;
};

} // namespace marvex
