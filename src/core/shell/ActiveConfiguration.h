#pragma once
// The open configuration: its name, its folder (empty when none is open) and the paths of
// its ParGen.xml and sdo.xml. A configuration is opened by openConfiguration
// (core/shell/Configurations.h), which refuses a name that is none.
#include <QString>

namespace marvex {

struct ActiveConfiguration {
    QString name;
    QString folder;

    // A configuration counts as open exactly when the folder is not empty.
    bool isOpen() const { return !folder.isEmpty(); }
    // Leaves no configuration open; the name is kept.
    void close();
    // The files of the configuration, in its folder.
    QString parGenPath() const;
    QString sdoPath() const;
    QString bankPath() const;
    // The signals of the configuration (what the registers mean), beside sdo.xml.
    QString signalsPath() const;
    // The slave substitutions the simulator used last with this configuration.
    QString substitutionsPath() const;
};

} // namespace marvex
