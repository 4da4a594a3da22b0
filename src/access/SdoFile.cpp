#include "access/SdoFile.h"

#include "app/XmlDocument.h"

#include <QFileInfo>
#include <cstring>
#include <iterator>

namespace marvex {

const std::array<const char*, SdoFieldCount> kSdoAttribute = {
    "Enable", "IP1", "IP2", "IP3", "IP4", "Port", "Slave_ID", "Type", "Address_Mod", "NPoint",
    "PollTime", "OnChange", "MaxError", "Address_Profi", "Bit", "Swap", "Mnemonic",
};

const char* sdoListElement(SdoList list)
{
    return list == SdoList::Read ? "ProfiBUS_IN" : "ProfiBUS_OUT";
}

namespace {

// The field of an attribute name, or -1 for a name that is no field.
int fieldOfAttribute(const char* name)
{
    for (int f = 0; f < SdoFieldCount; ++f)
        if (std::strcmp(name, kSdoAttribute[f]) == 0)
            return f;
    return -1;
}

} // namespace

bool sdoListHasField(SdoList list, SdoField field)
{
    return field != F_OnChange || list == SdoList::Write;
}

SdoFile SdoFile::load(const QString& path)
{
    SdoFile file;
    if (!QFileInfo::exists(path))
        return file;
    XmlDocument xml;
    if (!xml.loadFromFile(path, &file.error)) {
        file.state = State::Unreadable;
        return file;
    }
    file.state = State::Loaded;
    const pugi::xml_node root = xml.first();
    for (SdoList l : {SdoList::Read, SdoList::Write}) {
        const pugi::xml_node listNode = XmlDocument::child(root, sdoListElement(l));
        SdoRawList& raw = file.lists[int(l)];
        raw.present = bool(listNode);
        // Every child node is a row, whatever its name. Each attribute is looked at once; the
        // first one of a name counts, as a lookup by name would find it.
        raw.rows.reserve(size_t(std::distance(listNode.begin(), listNode.end())));
        for (pugi::xml_node rowNode : listNode.children()) {
            SdoRawRow& row = raw.rows.emplace_back();
            for (pugi::xml_attribute a : rowNode.attributes()) {
                const int f = fieldOfAttribute(a.name());
                if (f >= 0 && sdoListHasField(l, SdoField(f)) && !row.attr[f])
                    row.attr[f] = QString::fromUtf8(a.value());
            }
        }
    }
    return file;
}

} // namespace marvex
