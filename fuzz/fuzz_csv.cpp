// A request list as a CSV file (`marvex-cli import`, Import... of the access dialog): the input
// read as the read list and as the write list, each with the communication values of either
// hardware and of small areas. Whatever the bytes, the import answers; a list it takes must
// export to a CSV that imports to the same list, and saved as sdo.xml it must load again
// completely, holding the same list. Lists are compared as sdo.xml and the CSV hold them
// (rowAttributeTexts: the Slave IP Address split into its four parts).
#include "FuzzSupport.h"

#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/tables/RequestCsv.h"

#include <QStringList>

using namespace marvex;

namespace {

const char* listName(SdoList list)
{
    return list == SdoList::Read ? "read list" : "write list";
}

// The first row whose texts differ, as the files hold them; 0 when the lists are the same.
int firstDifferentRow(const RequestTable& a, const RequestTable& b)
{
    for (int r = 1; r <= RequestTable::MaxRows; ++r)
        if (rowAttributeTexts(a.list(), a.row(r)) != rowAttributeTexts(b.list(), b.row(r)))
            return r;
    return 0;
}

void checkTaken(const RequestTable& table, const AccessParameters& params)
{
    static const QString savedPath = fuzz::runPath(QStringLiteral("sdo.xml"));
    const MessageTable& messages = fuzz::builtinMessages();
    const SdoList list = table.list();
    const QString name = QLatin1String(listName(list));

    const QByteArray csv = requestTableCsv(table);
    const Expected<RequestTable, QStringList> again = readRequestTableCsv(csv, list, params, messages);
    if (!again)
        fuzz::fault(QStringLiteral("the %1 taken and exported is refused by the import: %2")
                        .arg(name, again.error().join(QLatin1String(" | "))));
    if (const int row = firstDifferentRow(table, *again))
        fuzz::fault(QStringLiteral("the %1 taken, exported and imported again differs in row %2").arg(name).arg(row));
    if (requestTableCsv(*again) != csv)
        fuzz::fault(QStringLiteral("the %1 taken, exported and imported again exports other bytes").arg(name));

    RequestTable other(list == SdoList::Read ? SdoList::Write : SdoList::Read);
    other.clear();
    const RequestTable& read = list == SdoList::Read ? table : other;
    const RequestTable& write = list == SdoList::Read ? other : table;
    if (const Result<> saved = saveRequestTables(savedPath, read, write); !saved)
        fuzz::fault(QStringLiteral("the %1 taken cannot be saved: %2").arg(name, saved.error()));
    RequestTable loaded[2] = {RequestTable(SdoList::Read), RequestTable(SdoList::Write)};
    const Expected<RequestTablesLoad, Error> load =
        loadRequestTables(savedPath, params.defaultPort, loaded[0], loaded[1], messages);
    if (!load)
        fuzz::fault(QStringLiteral("the sdo.xml saved from the %1 taken cannot be read or stops: %2")
                        .arg(name, load.error().text));
    if (const int row = firstDifferentRow(table, loaded[int(list)]))
        fuzz::fault(QStringLiteral("the sdo.xml saved from the %1 taken loads another row %2").arg(name).arg(row));
    if (firstDifferentRow(other, loaded[1 - int(list)]) != 0)
        fuzz::fault(QStringLiteral("the sdo.xml saved from the %1 taken loads rows into the other list").arg(name));
}

AccessParameters parameters(int hardType, int bytesIn, int bytesOut, int port)
{
    AccessParameters p;
    p.hardware = hardType == 1 ? Hardware::WithDipSwitch : Hardware::WithJumper;
    p.NByte_IN = bytesIn;
    p.NByte_OUT = bytesOut;
    p.defaultPort = port;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The hardware with jumper and the one with DIP switch with the full areas, and the latter
    // with small areas and another port.
    static const AccessParameters kParameters[] = {
        AccessParameters{},
        parameters(1, kMaxProfibusArea, kMaxProfibusArea, kDefaultTcpPort),
        parameters(1, 16, 8, 1502),
    };
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        bool saved = false; // one list taken is saved once per input
        for (const AccessParameters& params : kParameters) {
            const Expected<RequestTable, QStringList> table =
                readRequestTableCsv(bytes, list, params, fuzz::builtinMessages());
            if (!table) {
                if (table.error().isEmpty())
                    fuzz::fault("the import refuses a file without saying why");
                continue;
            }
            if (!saved) {
                checkTaken(*table, params);
                saved = true;
            }
        }
    }
    return 0;
}
