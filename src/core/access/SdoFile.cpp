#include "core/access/SdoFile.h"

#include "foundation/XmlDocument.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace marvex {

namespace {

constexpr std::array<const char*, SdoFieldCount> kAttributeNames = {
    "Enable", "IP1",      "IP2",      "IP3",      "IP4",           "Port", "Slave_ID", "Type",     "Address_Mod",
    "NPoint", "PollTime", "OnChange", "MaxError", "Address_Profi", "Bit",  "Swap",     "Mnemonic",
};

} // namespace

const std::array<const char*, SdoFieldCount> kSdoAttribute = kAttributeNames;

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

// Every field name fits in 16 bytes with its terminating zero.
constexpr bool namesFitTwoWords()
{
    for (const char* name : kAttributeNames) {
        if (std::char_traits<char>::length(name) + 1 > 16)
            return false;
    }
    return true;
}
static_assert(namesFitTwoWords());

} // namespace

// Matches the attribute names of a loaded sdo.xml against the field names. A name that lies
// inside the document's bytes with 16 bytes to read from its start is compared as two 8-byte
// words under a mask that keeps the field name and its terminating zero: no loop and no
// branch per character, which matters over thousands of rows. Any other name (a document
// converted to UTF-8, or the last bytes of the file) is compared byte by byte.
class SdoRowsView::FieldNames {
public:
    explicit FieldNames(std::string_view bytes)
    {
        if (bytes.size() >= kWidth) {
            first_ = reinterpret_cast<std::uintptr_t>(bytes.data());
            last_ = first_ + (bytes.size() - kWidth);
        }
        for (int f = 0; f < SdoFieldCount; ++f) {
            char name[kWidth] = {};
            unsigned char mask[kWidth] = {};
            const std::size_t length = std::char_traits<char>::length(kAttributeNames[f]) + 1;
            std::memcpy(name, kAttributeNames[f], length);
            std::memset(mask, 0xFF, length);
            std::memcpy(pattern_[f].word, name, kWidth);
            std::memcpy(pattern_[f].mask, mask, kWidth);
        }
    }

    bool is(const char* name, int field) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(name);
        if (at < first_ || at > last_)
            return sameName(name, kAttributeNames[field]);
        std::uint64_t word[2];
        std::memcpy(word, name, kWidth);
        const Pattern& p = pattern_[field];
        return (((word[0] ^ p.word[0]) & p.mask[0]) | ((word[1] ^ p.word[1]) & p.mask[1])) == 0;
    }

private:
    static constexpr std::size_t kWidth = 16;
    struct Pattern {
        std::uint64_t word[2];
        std::uint64_t mask[2];
    };
    std::array<Pattern, SdoFieldCount> pattern_;
    // Names starting from first_ to last_ have kWidth bytes of the document to read; with no
    // such range every name goes the byte-by-byte way.
    std::uintptr_t first_ = 1;
    std::uintptr_t last_ = 0;
};

SdoRowsView::SdoRowsView() = default;
SdoRowsView::~SdoRowsView() = default;

Result<> SdoRowsView::load(const QString& path)
{
    exists = false;
    lists = {};
    names_.reset();
    xml_.clear();
    if (!QFileInfo::exists(path))
        return {};
    if (Result<> loaded = xml_.loadFromFile(path); !loaded)
        return loaded;
    exists = true;
    names_ = std::make_unique<const FieldNames>(xml_.parsedBytes());
    const pugi::xml_node root = xml_.root();
    for (SdoList l : {SdoList::Read, SdoList::Write}) {
        List& list = lists[int(l)];
        list.element = XmlDocument::child(root, sdoListElement(l));
        list.present = bool(list.element);
        for (pugi::xml_node rowNode = list.element.first_child(); rowNode; rowNode = rowNode.next_sibling())
            ++list.rowCount;
    }
    return {};
}

SdoRowsView::Row SdoRowsView::rowAt(pugi::xml_node rowNode, SdoList l) const
{
    Row row;
    const bool hasOnChange = sdoListHasField(l, F_OnChange);
    // One pass over the row's attributes; files written by the program hold them in field
    // order, so the next field's name is tried first. A name occurs once per row (a
    // well-formed document repeats no attribute). A parsed attribute always has a name, and
    // the attribute past the last one has the empty name, which ends the row without one more
    // library call per attribute.
    int next = 0;
    for (pugi::xml_attribute a = rowNode.first_attribute();; a = a.next_attribute()) {
        const char* name = a.name();
        if (*name == '\0')
            break;
        int f = next;
        if (f >= SdoFieldCount || !names_->is(name, f)) {
            f = 0;
            while (f < SdoFieldCount && !names_->is(name, f))
                ++f;
        }
        if (f < SdoFieldCount && (f != F_OnChange || hasOnChange) && !row.attr[f])
            row.attr[f] = a.value();
        next = f + 1;
        if (next == F_OnChange && !hasOnChange)
            ++next;
    }
    return row;
}

Result<SdoFile> SdoFile::load(const QString& path, std::size_t rowLimit)
{
    SdoRowsView view;
    if (Result<> loaded = view.load(path); !loaded)
        return fail(loaded.error());
    SdoFile file;
    file.exists = view.exists;
    for (SdoList l : {SdoList::Read, SdoList::Write}) {
        SdoRawList& list = file.lists[int(l)];
        list.present = view.list(l).present;
        list.rowCount = view.list(l).rowCount;
        list.rows.reserve(std::min(list.rowCount, rowLimit));
        view.forEachRow(l, [&](std::size_t number, const SdoRowsView::Row& viewRow) {
            if (number > rowLimit)
                return false;
            SdoRawRow& row = list.rows.emplace_back();
            for (int f = 0; f < SdoFieldCount; ++f) {
                if (viewRow.attr[f])
                    row.attr[f] = XmlDocument::textOf(viewRow.attr[f]);
            }
            return true;
        });
    }
    return file;
}

} // namespace marvex
