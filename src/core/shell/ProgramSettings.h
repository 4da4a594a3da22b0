#pragma once
// The program settings kept in Marvex.xml.
#include "foundation/Result.h"

#include <QString>

namespace marvex {

struct ProgramSettings {
    QString projectname;
    QString ipaddress = QStringLiteral("192.168.2.205");
    QString language = QStringLiteral("English");
    bool enable_internet = false;
    bool enable_update = false;
    bool enable_jump_field_tables = false;
    bool Double_Click_Auto_Size = false;

    // Reads the settings file value by value; a missing or unreadable element gives that
    // value its default. A missing file leaves the defaults; a file that cannot be read or
    // is not well-formed leaves the defaults and fails with the reason.
    Result<> load(const QString& path);
    // Writes Marvex.xml in its fixed element tree, replacing the file atomically.
    Result<> save(const QString& path) const;
    // The update timer runs only when both internet access and the start-up check are allowed.
    bool updateTimerEnabled() const { return enable_internet && enable_update; }

    bool operator==(const ProgramSettings&) const = default;
};

} // namespace marvex
