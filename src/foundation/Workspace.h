#pragma once
// The folder that holds everything the program keeps: the executable's folder, or the one
// given with --workspace. Paths are computed once and never change.
#include <QString>

namespace marvex {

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

    // Creates MASTER, PROJECTS and LANGUAGE, one level each, when missing; failures are
    // not reported.
    void createFolders() const;

private:
    QString root_;
};

} // namespace marvex
