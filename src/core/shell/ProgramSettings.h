#pragma once
// The program settings kept in Marvex.xml.
#include "foundation/Result.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

namespace marvex {

struct ProgramSettings {
    QString projectname;
    QString ipaddress = QStringLiteral("192.168.2.205");
    QString language = QStringLiteral("English");
    bool enable_internet = false;
    bool enable_update = false;
    bool enable_jump_field_tables = false;
    bool Double_Click_Auto_Size = false;
    // The sizes of the panes of a window's splitters as the user left them, by the window's and
    // the splitter's names ("TFSimulator/S_Panes"); none kept: the window's own layout.
    std::map<QString, QList<int>> paneSizes;
    // The configurations opened last, most recent first (RecentConfigurations.h); a file
    // gives at most kMostRecentConfigurations plain names, each once.
    QStringList recentConfigurations;
    // The folder each kind of file dialog was last left in, by the kind's key ("gsd", "csv").
    std::map<QString, QString> lastFolders;
    // Where each window was left (its frame's place and its size), by the window's name.
    std::map<QString, QRect> windowPlaces;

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

// Marvex.xml of the workspace, and whether this run may write it. Start-up protects a file it
// could not read and could not keep a copy of: the file is then left as it is for the whole
// run, so that what the user had in it is not lost to the defaults.
class SettingsFile {
public:
    SettingsFile() = default;
    explicit SettingsFile(QString path)
        : path_(std::move(path))
    {
    }

    const QString& path() const { return path_; }
    void protect() { protected_ = true; }
    bool isProtected() const { return protected_; }

    // Writes the settings, unless the file is protected: then nothing is written, and that is
    // no failure, since the user was told at start.
    Result<> save(const ProgramSettings& settings) const;

private:
    QString path_;
    bool protected_ = false;
};

} // namespace marvex
