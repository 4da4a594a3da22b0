/*
 * Turns a device image back into the list of requests the simulator runs. readSimSetup() picks the
 * reader by the image's layout, and both readers fill the same SimSetup, with defaults where the
 * older layout has no field. simSetupOf() starts from a configuration instead: it loads it, builds
 * the image and reads that, so the simulator works from the values the image holds. Only the
 * mnemonics are then fetched from the configuration itself.
 */
#include "core/simulate/SimulationSetup.h"

#include "core/access/Configuration.h"
#include "core/access/ModbusFunctions.h"
#include "core/access/SdoFile.h"
#include "core/image/ImageLayout.h"
#include "core/params/ParGenDefaults.h"

#include <algorithm>

namespace marvex {

namespace {

using namespace image;

// The origin of request n; an image without origins (read from a file) counts its requests
// as rows of the read list.
RequestOrigin originOf(const DeviceImage& image, std::size_t n)
{
    return n < image.origins.size() ? image.origins[n] : RequestOrigin{SdoList::Read, int(n) + 1};
}

void readCurrent(const DeviceImage& image, SimSetup& setup)
{
    const unsigned char* in = bytesOf(image.bytes);
    const GeneralValues g = getFields(in + kGeneralBlockOffset, kGeneralFields);
    setup.answerTimeoutMs = int(g[G_TimeOut]);
    setup.cyclicDelayMs = int(g[G_CyclicDelay]);
    // The area sizes are capped while still unsigned; converted first, a huge value could turn
    // negative and slip under the cap.
    setup.inputBytes = int(std::min<std::uint32_t>(g[G_InputSize], kMaxProfibusArea));
    setup.outputBytes = int(std::min<std::uint32_t>(g[G_OutputSize], kMaxProfibusArea));
    // The count comes from the image, so it is capped at the number of records the table has room
    // for; a larger one would make the loop read past the table.
    const std::uint32_t used = std::min<std::uint32_t>(g[G_RequestCount], kRecordCount);
    for (std::uint32_t n = 0; n < used; ++n) {
        const RecordValues r = getFields(in + std::size_t(n) * kRecordSize, kRecordFields);
        const RequestOrigin origin = originOf(image, n);
        SimRequest q;
        q.list = origin.list;
        q.row = origin.row;
        q.slaveIp = r[R_SlaveIp];
        q.port = int(r[image::R_Port]);
        q.unitId = int(r[R_SlaveId]);
        q.function = int(r[R_Function]);
        q.address = int(r[R_ModbusAddress]);
        q.points = int(r[R_Points]);
        // The poll time is capped at the largest int, so that a larger unsigned value does not
        // become negative.
        q.pollMs = int(std::min<std::uint32_t>(r[image::R_PollTime], 0x7FFFFFFF));
        q.position = int(r[R_Position]);
        q.startBit = int(r[R_StartBit]);
        q.dataBytes = int(r[R_DataBytes]);
        q.onChange = (r[R_Flags] & kFlagOnChange) != 0;
        q.swap = (r[R_Flags] & kFlagSwap) != 0;
        q.maxErrors = r[R_MaxErrors];
        setup.requests.push_back(q);
    }
}

void readOlder(const DeviceImage& image, SimSetup& setup)
{
    const unsigned char* in = bytesOf(image.bytes);
    const std::size_t size = std::size_t(image.bytes.size());
    const auto header = getFields(in, kOlderHeader);
    // An offset beyond the end is pulled back to the image's size. The entries counted below then
    // stay within the bytes, and the test for the parameter block fails.
    const std::size_t parameterOffset = std::min<std::size_t>(header[H_ParameterBlock], size);
    // The entries fill the space between header and parameter block. The comparison comes first
    // because the unsigned subtraction would wrap to a huge count if the offset lay inside the
    // header; a partial entry at the end is dropped by the division.
    const std::size_t entries =
        parameterOffset >= std::size_t(kOlderHeaderSize) ? (parameterOffset - kOlderHeaderSize) / kOlderEntrySize : 0;
    const bool hasParameters = size >= parameterOffset + kOlderParameterBlockSize;
    std::size_t reads = 0;
    bool writeOnChange = false;
    // These defaults stand when the image ends before a whole parameter block; otherwise the
    // block's own values replace them.
    setup.answerTimeoutMs = kDefaultTimeOutMs;
    setup.cyclicDelayMs = kDefaultCyclicDelayMs;
    setup.inputBytes = kDefaultAreaBytes;
    setup.outputBytes = kDefaultAreaBytes;
    if (hasParameters) {
        const ParameterValues p = getFields(in + parameterOffset, kOlderParameters);
        reads = p[P_ReadCount];
        writeOnChange = p[P_WriteOnData] == 1;
        setup.answerTimeoutMs = int(p[P_TimeOut]);
        setup.cyclicDelayMs = int(p[P_CyclicDelay]);
        setup.inputBytes = int(std::min<std::uint32_t>(p[P_InputSize], kMaxProfibusArea));
        setup.outputBytes = int(std::min<std::uint32_t>(p[P_OutputSize], kMaxProfibusArea));
    }
    for (std::size_t n = 0; n < entries; ++n) {
        // Without the parameter block the image does not tell reads from writes; the origin does.
        const RequestOrigin origin = originOf(image, n);
        // Reads come first in the table: with a read count of 3, entries 0 to 2 are reads and
        // entry 3 is the first write. The choice also decides which field table decodes the entry.
        const SdoList list = hasParameters ? (n < reads ? SdoList::Read : SdoList::Write) : origin.list;
        const auto& fields = list == SdoList::Read ? kOlderReadEntry : kOlderWriteEntry;
        const EntryValues e = getFields(in + kOlderHeaderSize + n * kOlderEntrySize, fields);
        SimRequest q;
        q.list = list;
        q.row = origin.row;
        q.slaveIp = e[E_SlaveIp];
        q.port = kDefaultTcpPort;
        q.unitId = 1;
        // The function code is worked out from the list, the type and the number of points, as no
        // code is read from the entry.
        q.function = olderFunctionCode(list, e[E_Type], e[E_Points]);
        q.address = int(e[E_ModbusAddress]);
        q.points = int(e[E_Points]);
        q.pollMs = 0;
        q.position = int(e[E_Position]);
        q.startBit = 0;
        // Only the low eight bits of the byte count are kept, so 256 would become 0.
        q.dataBytes = int(dataBytesOf(q.function, q.points) & 0xFF);
        // One switch in the parameter block covers all writes of this layout; reads never get it.
        q.onChange = list == SdoList::Write && writeOnChange;
        q.swap = false;
        q.maxErrors = 0;
        setup.requests.push_back(q);
    }
}

} // namespace

// A function code that modbusFunction() does not know counts as no write, and in bitFunction() as
// no bit function, so false here does not prove that the request is a read.
bool SimRequest::writes() const
{
    const ModbusFunction* f = modbusFunction(function);
    return f && f->writes;
}

bool SimRequest::bitFunction() const
{
    const ModbusFunction* f = modbusFunction(function);
    return f && f->bits;
}

AreaPlace SimRequest::place() const
{
    return {position, startBit, points, bitFunction(), swap};
}

SimSetup readSimSetup(const DeviceImage& image)
{
    SimSetup setup;
    setup.layout = image.layout;
    if (image.layout == DeviceImage::Layout::Current)
        readCurrent(image, setup);
    else
        readOlder(image, setup);
    return setup;
}

Expected<SimSetup, Error> simSetupOf(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    const Expected<Configuration, Error> typed = loadConfiguration(configuration, messages);
    if (!typed)
        return fail(typed.error());
    SimSetup setup = readSimSetup(buildDeviceImage(*typed));
    for (SimRequest& q : setup.requests) {
        const std::vector<ModbusRequest>& requests = typed->requests(q.list);
        // Requests are matched by list and row number, not by their index, so gaps in the rows do
        // no harm. Without a match the mnemonic is left as it was.
        const auto row =
            std::find_if(requests.begin(), requests.end(), [&q](const ModbusRequest& r) { return r.row == q.row; });
        if (row != requests.end())
            q.mnemonic = row->mnemonic;
    }
    return setup;
}

QString slaveAddressText(std::uint32_t ip)
{
    return dottedIp(ip);
}

// Slaves are listed in the order of their first request. The same address on two ports gives two
// entries, while requests that differ only in unit id share one.
QStringList slavesOf(const SimSetup& setup)
{
    QStringList slaves;
    for (const SimRequest& r : setup.requests) {
        const QString slave = QStringLiteral("%1:%2").arg(slaveAddressText(r.slaveIp)).arg(r.port);
        if (!slaves.contains(slave))
            slaves << slave;
    }
    return slaves;
}

} // namespace marvex
