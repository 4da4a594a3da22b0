#pragma once
// The program settings kept in Marvex.xml.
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

    enum class LoadResult { Missing, Read, Unreadable };
    // Reads the settings file value by value; a missing or unreadable element gives that
    // value its default. A missing file leaves the defaults; a file that is not well-formed
    // leaves the defaults and reports the parser's reason in error.
    LoadResult load(const QString& path, QString* error = nullptr);
    // Writes Marvex.xml in its fixed element tree, replacing the file atomically.
    bool save(const QString& path, QString* error = nullptr) const;
    // The update timer runs only when both internet access and the start-up check are allowed.
    bool updateTimerEnabled() const { return enable_internet && enable_update; }
};

} // namespace marvex
