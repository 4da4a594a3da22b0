#pragma once
// sdo.xml as the access dialog reads and writes it: both request lists, each row's defaults
// and required attributes, and the communication parameters the lists depend on.
#include "foundation/Result.h"
#include "core/access/RequestTable.h"
#include "core/params/CommunicationParameters.h"
#include "core/params/ParGenDefaults.h"
#include "core/params/ParGenFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace marvex {

class MessageTable;
class XmlDocument;

// What the access lists take from ParGen.xml (readCommunicationParameters): the hardware
// generation, the sizes of the PROFIBUS input and output areas (Profi_NB_IN, Profi_NB_OUT) and
// the default port (TCP_Port), with the defaults of ParGenDefaults.h. The defaults are what
// AccessParameters{} holds.
struct AccessParameters {
    Hardware hardware = Hardware::WithJumper;
    int NByte_IN = kDefaultAreaBytes;
    int NByte_OUT = kDefaultAreaBytes;
    int defaultPort = kDefaultTcpPort;

    static AccessParameters of(const CommunicationParameters& parameters);
    // A missing file gives every default; a file that cannot be read or is not well-formed
    // fails with the reason, and the lists then go on with every default.
    static Result<AccessParameters> read(const QString& parGenPath);
    int areaSize(SdoList list) const { return list == SdoList::Read ? NByte_IN : NByte_OUT; }
    bool dipSwitch() const { return hardware == Hardware::WithDipSwitch; }
    bool operator==(const AccessParameters&) const = default;
};

// The lists of sdo.xml, loaded: every row of both (up to 512 each).
struct RequestTablesLoad {
    bool exists = false; // false: no sdo.xml, both lists empty, which is no error
    // Rows each list held in the file (read, write); more than 512 means the rows past 512
    // were not loaded.
    std::array<int, 2> fileRows{0, 0};

    bool truncated(SdoList list) const { return fileRows[size_t(list)] > RequestTable::MaxRows; }
};

// The note for each list of the load that held more than 512 rows in the file: only its first
// 512 rows were read. Empty when no list was cut.
QStringList rowsPastLimitNotes(const RequestTablesLoad& load, const MessageTable& messages);

// Replaces both tables with the content of sdo.xml: every row blank first, then the rows of
// each list from row 1, with each list's defaults for missing attributes (Port: defaultPort).
// Fails with ErrorKind::FileUnreadable, both tables blank, when the file cannot be read or is
// not well-formed. Stops with ErrorKind::InputRefused at a missing list element or a row
// lacking a required attribute: the tables keep what was read up to there, the failing row
// partly filled (Set Access shows it). The texts of these stops come from messages.
Expected<RequestTablesLoad, Error> loadRequestTables(const QString& path, int defaultPort, RequestTable& read,
                                                     RequestTable& write, const MessageTable& messages);

// The same, from a file already read raw.
Expected<RequestTablesLoad, Error> fillRequestTables(const SdoFile& file, int defaultPort, RequestTable& read,
                                                     RequestTable& write, const MessageTable& messages);

// The attributes of a list's rows in the order they are read and written (16 for the read
// list, 17 with OnChange for the write list).
const std::vector<SdoField>& listAttributes(SdoList list);
// The texts of a row's attributes in that order, the Slave IP Address split as the file
// writes it (splitSlaveAddress).
QStringList rowAttributeTexts(SdoList list, const RequestRow& row);
// The attribute that holds a field; for the Slave IP Address, IP1.
SdoField attributeOf(RequestField field);

// Sets a row from the texts of its attributes in that order, as the file reads them: the
// four address parts joined with dots, each kept as it is (the parts "10", "0", "" and "0"
// give "10.0..0"). Fewer texts set the first attributes only, the address once IP4 is among
// them.
void setRowAttributeTexts(SdoList list, const QStringList& texts, RequestRow& row);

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
