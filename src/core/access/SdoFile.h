#pragma once
// Reading sdo.xml as it stands: for every row of the read list (ProfiBUS_IN) and the write
// list (ProfiBUS_OUT), each attribute's text or its absence. The request tables
// (loadRequestTables) apply the defaults and required attributes on top of this one reader,
// for Set Access, the check, the image build and the tools alike.
#include "foundation/Result.h"
#include "foundation/XmlDocument.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace marvex {

// The fields of a request row in file order. OnChange belongs to the write list only.
enum SdoField : int {
    F_Enable,
    F_IP1,
    F_IP2,
    F_IP3,
    F_IP4,
    F_Port,
    F_Slave_ID,
    F_Type,
    F_Address_Mod,
    F_NPoint,
    F_PollTime,
    F_OnChange,
    F_MaxError,
    F_Address_Profi,
    F_Bit,
    F_Swap,
    F_Mnemonic,
    SdoFieldCount
};

// The attribute name of each field.
extern const std::array<const char*, SdoFieldCount> kSdoAttribute;

enum class SdoList : int { Read = 0, Write = 1 };

// The list element names: "ProfiBUS_IN" (read list), "ProfiBUS_OUT" (write list).
const char* sdoListElement(SdoList list);
// Whether the field is an attribute of that list (OnChange only in the write list).
bool sdoListHasField(SdoList list, SdoField field);
// Whether a write row's OnChange text is on: "Y" or "y", as the device image takes it (Enable
// and Swap are on for "Y" only).
inline bool isOnChangeOn(std::string_view text)
{
    return text == "Y" || text == "y";
}

struct SdoRawRow {
    std::array<std::optional<QString>, SdoFieldCount> attr;
};

struct SdoRawList {
    bool present = false;        // the list element exists under the root
    std::size_t rowCount = 0;    // the rows the list holds in the file
    std::vector<SdoRawRow> rows; // its first rows, up to the limit the file was loaded with
};

// sdo.xml loaded once, each row's attributes as pointers to their UTF-8 texts inside the
// loaded document (nullptr when the row lacks the attribute); nothing is copied. The rows are
// read one at a time as they are asked for and not kept, so a file of very many rows costs
// the parsed document only. SdoFile::load below reads through it, converting the rows it keeps
// and only counting the others.
class SdoRowsView {
public:
    struct Row {
        std::array<const char*, SdoFieldCount> attr{};
    };
    struct List {
        bool present = false;     // the list element exists under the root
        std::size_t rowCount = 0; // the rows the list holds
        pugi::xml_node element;   // the list element; its child nodes are the rows
    };

    SdoRowsView();
    ~SdoRowsView();
    SdoRowsView(const SdoRowsView&) = delete;
    SdoRowsView& operator=(const SdoRowsView&) = delete;

    // Replaces what was loaded before. A missing file is no failure: it loads as a file that
    // does not exist, with no lists (a new configuration has no sdo.xml yet). A file that
    // cannot be read or is not well-formed fails with the reason and leaves nothing loaded.
    Result<> load(const QString& path);

    const List& list(SdoList l) const { return lists[int(l)]; }

    // Calls visit(number, row) for the rows of a list in file order, numbered from 1, until
    // visit returns false or the list ends. Each Row lives during its call only.
    template <typename Visit>
    void forEachRow(SdoList l, Visit&& visit) const
    {
        std::size_t number = 0;
        for (pugi::xml_node node = list(l).element.first_child(); node; node = node.next_sibling()) {
            if (!visit(++number, rowAt(node, l)))
                return;
        }
    }

    bool exists = false;
    std::array<List, 2> lists;

private:
    class FieldNames;
    // Every child node of a list is a row, whatever its name.
    Row rowAt(pugi::xml_node node, SdoList l) const;

    XmlDocument xml_; // holds the texts the rows point to
    std::unique_ptr<const FieldNames> names_;
};

// sdo.xml read into texts of its own, for readers that keep them, such as the access dialog.
struct SdoFile {
    bool exists = false; // false: no sdo.xml, both lists absent
    std::array<SdoRawList, 2> lists;

    const SdoRawList& list(SdoList l) const { return lists[int(l)]; }

    // Missing and unreadable files as SdoRowsView::load takes them. Of each list the first
    // rowLimit rows are read into texts, the others only counted: the lists of the access
    // dialog hold 512 rows, and a hand-made file may hold millions.
    static Result<SdoFile> load(const QString& path, std::size_t rowLimit);
};

} // namespace marvex
