/*
 * Converts the program settings to and from an XML tree. load first resets the object, then reads
 * one branch after another, dropping entries that do not parse; save builds a new tree with the
 * same branch and leaf names, so a name changed on one side must change on the other. Lists of
 * numbers travel as text separated by blanks, and the maps of folders and windows go through the
 * pair readNamed and writeNamed. SettingsFile::save stands in front of ProgramSettings::save and
 * holds it back once the file is protected.
 */
#include "core/shell/ProgramSettings.h"

#include "core/shell/Configurations.h"
#include "core/shell/RecentConfigurations.h"
#include "foundation/XmlDocument.h"

#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace marvex {

namespace {

const char* flagText(bool on)
{
    return on ? "1" : "0";
}

bool readFlag(pugi::xml_node parent, const char* name)
{
    // Only the text "1" switches a flag on; a missing element or a word such as "true" reads as
    // off.
    return XmlDocument::childText(parent, name).value_or(QString()) == QLatin1String("1");
}

QString readLeaf(pugi::xml_node root, const char* branch, const char* leaf, const QString& fallback)
{
    return XmlDocument::childText(XmlDocument::child(root, branch), leaf).value_or(fallback);
}

// The most panes and splitters kept, so that a settings file made by hand stays small in memory.
constexpr int kMostPanes = 16;
// Limits the folders and window places too, since readNamed uses the same number.
constexpr std::size_t kMostSplitters = 64;

// "120 300 200": a size per pane, each 0 or more; an empty list for any other text.
QList<int> paneSizesOf(const QString& text)
{
    QList<int> sizes;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Counted before any number is parsed, so an overlong list is refused as a whole and not cut
    // to its first sizes.
    if (parts.size() > kMostPanes)
        return {};
    for (const QString& part : parts) {
        bool ok = false;
        const int size = part.toInt(&ok);
        // One bad part discards the whole list: "120 x 200" gives no sizes, because the remaining
        // ones would no longer line up with their panes.
        if (!ok || size < 0)
            return {};
        sizes << size;
    }
    return sizes;
}

// "20 40 640 480": the left, top, width and height of a window; no place for any other text.
QRect windowPlaceOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return {};
    int numbers[4] = {};
    for (int n = 0; n < 4; ++n) {
        bool ok = false;
        numbers[n] = parts[n].toInt(&ok);
        if (!ok)
            return {};
    }
    // Left and top may be negative, as on a screen to the left of the main one: "-1200 40 640 480"
    // is accepted, "20 40 0 480" is not. The empty QRect returned for a refusal is invalid, which
    // is what load tests.
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return {};
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

// Reads the named texts of branch's children called leaf: name attribute to text, through value.
template <typename Value, typename Parse>
void readNamed(pugi::xml_node root, const char* branch, const char* leaf, const char* key,
               std::map<QString, Value>& into, Parse parse)
{
    for (pugi::xml_node node : XmlDocument::child(root, branch).children(leaf)) {
        const QString name = XmlDocument::attribute(node, key).value_or(QString());
        // parse returns no value for a text it refuses, and that entry is then skipped without
        // failing the load.
        const std::optional<Value> value = parse(XmlDocument::textOf(node.text().get()));
        // A name that comes twice takes its later value, as long as the map is below the limit;
        // once it is full, later entries are ignored, even for a name already in it.
        if (!name.isEmpty() && value && into.size() < kMostSplitters)
            into[name] = *value;
    }
}

template <typename Value, typename Format>
void writeNamed(pugi::xml_node root, const char* branch, const char* leaf, const char* key,
                const std::map<QString, Value>& values, Format format)
{
    // No branch is written for an empty map; on load a missing branch leaves the map empty again.
    if (values.empty())
        return;
    pugi::xml_node kept = root.append_child(branch);
    for (const auto& [name, value] : values) {
        pugi::xml_node node = XmlDocument::addTextChild(kept, leaf, format(value));
        XmlDocument::setAttribute(node, key, name);
    }
}

} // namespace

Result<> ProgramSettings::load(const QString& path)
{
    *this = ProgramSettings{};
    // No file, as on a first run, counts as success, so callers get the defaults without an error.
    if (!QFileInfo::exists(path))
        return {};
    XmlDocument xml;
    if (Result<> loaded = xml.loadFromFile(path); !loaded)
        return loaded;
    // The root is the first element, whatever its name.
    const pugi::xml_node root = xml.root();
    projectname = readLeaf(root, "lastproj", "projectname", QString());
    // These two fallbacks repeat the member defaults in the header. Keep them equal, or a missing
    // element and a missing file would give different values.
    ipaddress = readLeaf(root, "lastipadd", "ipaddress", QStringLiteral("192.168.2.205"));
    language = readLeaf(root, "lastlang", "language", QStringLiteral("English"));
    const pugi::xml_node internet = XmlDocument::child(root, "lastinternet");
    enable_internet = readFlag(internet, "enable_internet");
    enable_update = readFlag(internet, "enable_update");
    enable_jump_field_tables = readFlag(internet, "enable_jump_field_tables");
    Double_Click_Auto_Size = readFlag(internet, "Double_Click_Auto_Size");
    // Sizes that are not numbers leave that splitter to its window's layout.
    for (pugi::xml_node panes : XmlDocument::child(root, "lastpanes").children("panes")) {
        const QString name = XmlDocument::attribute(panes, "name").value_or(QString());
        const QList<int> sizes = paneSizesOf(XmlDocument::textOf(panes.text().get()));
        // The map was emptied by the reset at the top, so its size counts only entries from this
        // file.
        if (!name.isEmpty() && !sizes.isEmpty() && paneSizes.size() < kMostSplitters)
            paneSizes[name] = sizes;
    }
    // Read in order, each name once, only names that can stand for a folder inside PROJECTS.
    for (pugi::xml_node recent : XmlDocument::child(root, "lastrecent").children("recent")) {
        const QString name = XmlDocument::textOf(recent.text().get());
        // Tested before adding, so refused and repeated names do not use up a place.
        if (recentConfigurations.size() == kMostRecentConfigurations)
            break;
        // The first occurrence wins, which keeps the most recent position: "Plant1", "Pump",
        // "Plant1" gives "Plant1", "Pump".
        if (isPlainConfigurationName(name) && searchConfiguration(recentConfigurations, name) < 0)
            recentConfigurations << name;
    }
    readNamed(root, "lastfolders", "folder", "kind", lastFolders,
              [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); });
    readNamed(root, "lastwindows", "window", "name", windowPlaces, [](const QString& text) {
        const QRect place = windowPlaceOf(text);
        return place.isValid() ? std::optional<QRect>(place) : std::nullopt;
    });
    return {};
}

Result<> ProgramSettings::save(const QString& path) const
{
    // The tree starts empty and not from the file on disk, so elements that load does not know are
    // gone after a save.
    XmlDocument xml;
    pugi::xml_node root = xml.addRoot("Conf_Settings");
    XmlDocument::addTextChild(root.append_child("lastproj"), "projectname", projectname);
    XmlDocument::addTextChild(root.append_child("lastipadd"), "ipaddress", ipaddress);
    XmlDocument::addTextChild(root.append_child("lastlang"), "language", language);
    pugi::xml_node internet = root.append_child("lastinternet");
    internet.append_child("enable_internet").text().set(flagText(enable_internet));
    internet.append_child("enable_update").text().set(flagText(enable_update));
    internet.append_child("enable_jump_field_tables").text().set(flagText(enable_jump_field_tables));
    internet.append_child("Double_Click_Auto_Size").text().set(flagText(Double_Click_Auto_Size));
    if (!paneSizes.empty()) {
        pugi::xml_node kept = root.append_child("lastpanes");
        for (const auto& [name, sizes] : paneSizes) {
            QStringList parts;
            // Sizes 120, 300 and 200 become "120 300 200", the form paneSizesOf splits again. An
            // empty list gives an empty text, which load skips.
            for (int size : sizes)
                parts << QString::number(size);
            pugi::xml_node panes = XmlDocument::addTextChild(kept, "panes", parts.join(QLatin1Char(' ')));
            XmlDocument::setAttribute(panes, "name", name);
        }
    }
    if (!recentConfigurations.isEmpty()) {
        pugi::xml_node kept = root.append_child("lastrecent");
        // Written in list order, which load relies on to restore the most recent first.
        for (const QString& name : recentConfigurations)
            XmlDocument::addTextChild(kept, "recent", name);
    }
    writeNamed(root, "lastfolders", "folder", "kind", lastFolders, [](const QString& folder) { return folder; });
    writeNamed(root, "lastwindows", "window", "name", windowPlaces, [](const QRect& place) {
        // Width and height are stored, not right() and bottom(), which in QRect are one less than
        // left plus width and top plus height.
        return QStringLiteral("%1 %2 %3 %4").arg(place.left()).arg(place.top()).arg(place.width()).arg(place.height());
    });
    return xml.saveToFile(path);
}

Result<> SettingsFile::save(const ProgramSettings& settings) const
{
    // The result is the same as after a real write; a caller that needs to know the difference has
    // to ask isProtected().
    if (protected_)
        return {};
    return settings.save(path_);
}

} // namespace marvex
