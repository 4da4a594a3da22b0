#include "access/SdoFile.h"

#include "app/XmlDocument.h"

#include <QFileInfo>

namespace marvex {

const std::array<const char*, SdoFieldCount> kSdoAttribute = {
    "Enable", "IP1", "IP2", "IP3", "IP4", "Port", "Slave_ID", "Type", "Address_Mod", "NPoint",
    "PollTime", "OnChange", "MaxError", "Address_Profi", "Bit", "Swap", "Mnemonic",
};

const char* sdoListElement(SdoList list)
{
    return list == SdoList::Read ? "ProfiBUS_IN" : "ProfiBUS_OUT";
}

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
        // Every child node is a row, whatever its name.
        for (pugi::xml_node rowNode : listNode.children()) {
            SdoRawRow row;
            for (int f = 0; f < SdoFieldCount; ++f) {
                if (sdoListHasField(l, SdoField(f)))
                    row.attr[f] = XmlDocument::attribute(rowNode, kSdoAttribute[f]);
            }
            raw.rows.push_back(std::move(row));
        }
    }
    return file;
}

} // namespace marvex
