#pragma once
// The open configuration: its name, its folder (empty when none is open) and the paths of
// its ParGen.xml and sdo.xml.
#include <QString>

namespace marvex {

class Workspace;

struct ActiveConfiguration {
    QString name;
    QString folder;

    // A configuration counts as open exactly when the folder is not empty.
    bool isOpen() const { return !folder.isEmpty(); }
    // Opens the named configuration (folder under PROJECTS) and sets the file paths.
    void open(const Workspace& workspace, const QString& configurationName);
    // Leaves no configuration open; the name is kept.
    void close();
    // The files of the configuration, in its folder.
    QString parGenPath() const;
    QString sdoPath() const;
    QString bankPath() const;
    // The slave substitutions the simulator used last with this configuration.
    QString substitutionsPath() const;
};

} // namespace marvex
