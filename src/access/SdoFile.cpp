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

namespace {

// Attribute names are short: comparing in place is cheaper than a library call per attribute.
bool sameName(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace

void SdoRowsView::load(const QString& path)
{
    state = State::Missing;
    error.clear();
    lists = {};
    xml_.clear();
    if (!QFileInfo::exists(path))
        return;
    if (!xml_.loadFromFile(path, &error)) {
        state = State::Unreadable;
        return;
    }
    state = State::Loaded;
    const pugi::xml_node root = xml_.first();
    for (SdoList l : {SdoList::Read, SdoList::Write}) {
        const pugi::xml_node listNode = XmlDocument::child(root, sdoListElement(l));
        List& list = lists[int(l)];
        list.present = bool(listNode);
        const bool hasOnChange = sdoListHasField(l, F_OnChange);
        // Every child node is a row, whatever its name.
        for (pugi::xml_node rowNode : listNode.children()) {
            Row& row = list.rows.emplace_back();
            // One pass over the row's attributes; files written by the program hold them in
            // field order, so the next field's name is tried first. The first of two
            // attributes with the same name counts.
            int next = 0;
            for (pugi::xml_attribute a : rowNode.attributes()) {
                int f = next;
                const char* name = a.name();
                if (f >= SdoFieldCount || !sameName(name, kSdoAttribute[f])) {
                    f = 0;
                    while (f < SdoFieldCount && !sameName(name, kSdoAttribute[f]))
                        ++f;
                }
                if (f < SdoFieldCount && (f != F_OnChange || hasOnChange) && !row.attr[f])
                    row.attr[f] = a.value();
                next = f + 1;
                if (next == F_OnChange && !hasOnChange)
                    ++next;
            }
        }
    }
}

SdoFile SdoFile::load(const QString& path)
{
    SdoRowsView view;
    view.load(path);
    SdoFile file;
    file.state = view.state;
    file.error = view.error;
    for (int l = 0; l < 2; ++l) {
        file.lists[l].present = view.lists[l].present;
        for (const SdoRowsView::Row& viewRow : view.lists[l].rows) {
            SdoRawRow& row = file.lists[l].rows.emplace_back();
            for (int f = 0; f < SdoFieldCount; ++f) {
                if (viewRow.attr[f])
                    row.attr[f] = QString::fromUtf8(viewRow.attr[f]);
            }
        }
    }
    return file;
}

} // namespace marvex
