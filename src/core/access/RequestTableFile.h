#pragma once
// sdo.xml as the access dialog reads and writes it: both request lists, each row's defaults
// and required attributes, and the communication parameters the lists depend on.
#include "foundation/Result.h"
#include "core/access/RequestTable.h"
#include "core/params/ParGenDefaults.h"
#include "core/params/ParGenFile.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace marvex {

class MessageTable;
class XmlDocument;

// What the access lists take from ParGen.xml, each value read on its own with its default:
// the hardware generation (Device_Type, 0 when missing or no integer), the sizes of the
// PROFIBUS input and output areas (Profi_NB_IN, Profi_NB_OUT) and the default port (TCP_Port),
// with the defaults of ParGenDefaults.h. A missing file gives every default without a message; a file that is not
// well-formed gives every default too, with the parser's reason in parGenError.
struct AccessParameters {
    int Hard_Type = 0;
    int NByte_IN = kDefaultAreaBytes;
    int NByte_OUT = kDefaultAreaBytes;
    int defaultPort = kDefaultTcpPort;
    ParGenFile::State parGenState = ParGenFile::State::Missing;
    QString parGenError;

    static AccessParameters read(const QString& parGenPath);
    int areaSize(SdoList list) const { return list == SdoList::Read ? NByte_IN : NByte_OUT; }
};

struct RequestTablesLoad {
    enum class State {
        Missing,  // no sdo.xml: both lists empty, not an error
        Complete, // every row of both lists read (up to 512 each)
        Stopped,  // the load stopped where error says; the lists hold what was read
    };
    State state = State::Missing;
    QString error;
    // Rows each list held in the file (read, write); more than 512 means the rows past 512
    // were not loaded. Lists not reached are 0.
    std::array<int, 2> fileRows{0, 0};

    bool stopped() const { return state == State::Stopped; }
    bool truncated(SdoList list) const { return fileRows[size_t(list)] > RequestTable::MaxRows; }
};

// Replaces both tables with the content of sdo.xml: every row blank first, then the rows of
// each list from row 1, with each list's defaults for missing attributes (Port: defaultPort).
// Stops at a file that is not well-formed, a missing list element or a row lacking a
// required attribute, keeping what was read, the failing row partly filled; the texts of the
// last two come from messages.
RequestTablesLoad loadRequestTables(const QString& path, int defaultPort, RequestTable& read, RequestTable& write,
                                    const MessageTable& messages);

// The same, from a file already read raw.
RequestTablesLoad fillRequestTables(const SdoFile& file, int defaultPort, RequestTable& read, RequestTable& write,
                                    const MessageTable& messages);

// Splits a Slave IP Address into the texts of IP1..IP4: from the trimmed text, each of the
// first three parts is the trimmed text before the next "." (empty when no "." is left, the
// text then unchanged), the rest after it trimmed; IP4 is what remains.
std::array<QString, 4> splitSlaveAddress(const QString& address);

// Builds the sdo.xml document of both lists: root Serial_to_ProfiBus, the version comment
// after it, ProfiBUS_IN then ProfiBUS_OUT, each up to the first row with a blank Slave IP
// Address, every attribute written in its order even when empty.
void buildRequestTablesDocument(XmlDocument& xml, const RequestTable& read, const RequestTable& write);
QByteArray requestTablesXml(const RequestTable& read, const RequestTable& write);

// Writes sdo.xml in one step; on failure the old file stays and error says why.
Result<> saveRequestTables(const QString& path, const RequestTable& read, const RequestTable& write);

} // namespace marvex
