/*
 * Maps the settings to and from one XML tree in which three branches each wrap a single text leaf
 * and a fourth holds four flags. Reading and writing spell the element names separately, so a name
 * changed on one side only makes that value fall back to its default at the next load.
 * SettingsFile puts its write guard in front of the saving.
 */
#include "core/shell/ProgramSettings.h"

#include "foundation/XmlDocument.h"

#include <QFileInfo>

namespace marvex {

namespace {

const char* flagText(bool on)
{
    return on ? "1" : "0";
}

// Only the exact text 1 counts as on; a missing element and a text such as "true" both read as
// off.
bool readFlag(pugi::xml_node parent, const char* name)
{
    return XmlDocument::childText(parent, name).value_or(QString()) == QLatin1String("1");
}

QString readLeaf(pugi::xml_node root, const char* branch, const char* leaf, const QString& fallback)
{
    return XmlDocument::childText(XmlDocument::child(root, branch), leaf).value_or(fallback);
}

} // namespace

Result<> ProgramSettings::load(const QString& path)
{
    *this = ProgramSettings{};
    if (!QFileInfo::exists(path))
        return {};
    XmlDocument xml;
    // The reset at the top has already run, so this early return leaves the defaults and not the
    // values of an earlier load.
    if (Result<> loaded = xml.loadFromFile(path); !loaded)
        return loaded;
    // The root is the first element, whatever its name.
    const pugi::xml_node root = xml.root();
    projectname = readLeaf(root, "lastproj", "projectname", QString());
    // This fallback and the one for the language repeat the member initializers in the struct.
    // Change both together, or a missing file and a missing element would give different defaults.
    ipaddress = readLeaf(root, "lastipadd", "ipaddress", QStringLiteral("192.168.2.205"));
    language = readLeaf(root, "lastlang", "language", QStringLiteral("English"));
    const pugi::xml_node internet = XmlDocument::child(root, "lastinternet");
    enable_internet = readFlag(internet, "enable_internet");
    enable_update = readFlag(internet, "enable_update");
    enable_jump_field_tables = readFlag(internet, "enable_jump_field_tables");
    Double_Click_Auto_Size = readFlag(internet, "Double_Click_Auto_Size");
    return {};
}

Result<> ProgramSettings::save(const QString& path) const
{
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
    return xml.saveToFile(path);
}

Result<> SettingsFile::save(const ProgramSettings& settings) const
{
    // Success here does not prove that the file was written; a caller that must know asks
    // isProtected().
    if (protected_)
        return {};
    return settings.save(path_);
}

} // namespace marvex
