// BuildDeviceImage and WriteDeviceImage: the compile step of Update Device. The image is
// made of the typed configuration (loadConfiguration): a configuration that fails a check is
// refused with that check's text, so the build succeeds exactly when marvex-cli check passes,
// and every value goes into its field as the check took it.

#include "core/access/Configuration.h"
#include "core/image/ImageLayout.h"
#include "core/image/USaveBincc.h"
#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"
#include "foundation/Files.h"

#include <cstddef>

namespace marvex {

namespace {

using namespace image;

// A field takes the value only when it holds it: the checks keep every value inside its
// field, and a value that is not would be a fault of the checks, never cut to its low bits.
std::uint32_t fitting(std::int64_t value, int width)
{
    Q_ASSERT(value >= 0 && value < (std::int64_t(1) << (8 * width)));
    return std::uint32_t(value);
}

RecordValues currentRecord(const ModbusRequest& q)
{
    RecordValues r{};
    r[R_SlaveIp] = q.slave.number();
    r[image::R_Port] = fitting(q.port, kRecordFields[image::R_Port].width);
    r[R_SlaveId] = fitting(q.unit, kRecordFields[R_SlaveId].width);
    r[R_Function] = std::uint32_t(q.function);
    r[R_Points] = fitting(q.points, kRecordFields[R_Points].width);
    r[R_DataBytes] = fitting(q.dataBytes(), kRecordFields[R_DataBytes].width);
    r[R_ModbusAddress] = fitting(q.address, kRecordFields[R_ModbusAddress].width);
    r[image::R_PollTime] = fitting(q.pollTimeMs, kRecordFields[image::R_PollTime].width);
    r[R_MaxErrors] = fitting(q.maxErrors, kRecordFields[R_MaxErrors].width);
    r[R_Position] = fitting(q.position, kRecordFields[R_Position].width);
    r[R_StartBit] = fitting(q.startBit, kRecordFields[R_StartBit].width);
    if (q.onChange)
        r[R_Flags] |= kFlagOnChange;
    if (q.swap)
        r[R_Flags] |= kFlagSwap;
    return r;
}

EntryValues olderEntry(const ModbusRequest& q)
{
    const auto& fields = q.list == SdoList::Read ? kOlderReadEntry : kOlderWriteEntry;
    EntryValues e{};
    e[E_SlaveIp] = q.slave.number();
    e[E_Type] = std::uint32_t(olderTypeCodeOf(q.list, q.type));
    e[E_ModbusAddress] = fitting(q.address, fields[E_ModbusAddress].width);
    e[E_Points] = fitting(q.points, fields[E_Points].width);
    e[E_Position] = fitting(q.position, fields[E_Position].width);
    return e;
}

std::uint32_t ipOctets(const Ipv4Address& ip)
{
    return ip.number();
}

DeviceImage buildCurrent(const Configuration& configuration)
{
    DeviceImage image;
    image.layout = DeviceImage::Layout::Current;
    image.bytes = QByteArray(kCurrentImageSize, '\0');
    unsigned char* out = bytesOf(image.bytes);

    int used = 0;
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        for (const ModbusRequest& q : configuration.requests(list)) {
            // Two lists of 512 rows fill the records at most.
            Q_ASSERT(used < kRecordCount);
            putFields<kRecordFields>(out + std::ptrdiff_t(used) * kRecordSize, currentRecord(q));
            image.origins.push_back({list, q.row});
            ++used;
        }
    }
    image.requestCount = used;

    const CommunicationParameters& p = configuration.parameters;
    GeneralValues general{};
    general[G_TimeOut] = fitting(p.timeOutMs, kGeneralFields[G_TimeOut].width);
    general[G_RequestCount] = std::uint32_t(used);
    general[G_OwnIp] = ipOctets(p.ownIp);
    general[G_SubnetMask] = ipOctets(p.subnetMask);
    // A gateway the engineer saw switched off never goes into the image.
    general[G_Gateway] = p.gatewayOn ? ipOctets(p.gateway) : 0xFFFFFFFFu;
    general[G_Port] = fitting(p.port, kGeneralFields[G_Port].width);
    general[G_PortAgain] = general[G_Port];
    general[G_StationAddress] = fitting(p.stationAddress, kGeneralFields[G_StationAddress].width);
    general[G_InputSize] = fitting(p.inputBytes, kGeneralFields[G_InputSize].width);
    general[G_OutputSize] = fitting(p.outputBytes, kGeneralFields[G_OutputSize].width);
    general[G_CyclicDelay] = fitting(p.cyclicDelayMs, kGeneralFields[G_CyclicDelay].width);

    unsigned char* block = out + kGeneralBlockOffset;
    for (const FixedField& f : kGeneralFixed)
        putLittleEndian(block + f.offset, f.width, f.value);
    putFields(block, kGeneralFields, general);
    putField(block, kGeneralFields[G_Checksum], byteSum(block, kChecksumOffset));
    return image;
}

DeviceImage buildOlder(const Configuration& configuration)
{
    const CommunicationParameters& p = configuration.parameters;
    const std::int64_t entries = std::int64_t(configuration.read.size() + configuration.write.size());
    const std::int64_t size = olderImageSize(entries, p.fileExists);
    // Two lists of 512 rows stay far below the device's buffer.
    Q_ASSERT(size <= kImageBufferSize);

    DeviceImage image;
    image.layout = DeviceImage::Layout::Older;
    image.bytes = QByteArray(qsizetype(size), '\0');
    image.requestCount = int(entries);
    unsigned char* out = bytesOf(image.bytes);
    const int parameterOffset = int(olderImageSize(entries, false));
    putFields(out, kOlderHeader, {std::uint32_t(kOlderHeaderSize), std::uint32_t(parameterOffset)});

    unsigned char* at = out + kOlderHeaderSize;
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        for (const ModbusRequest& q : configuration.requests(list)) {
            if (list == SdoList::Read)
                putFields<kOlderReadEntry>(at, olderEntry(q));
            else
                putFields<kOlderWriteEntry>(at, olderEntry(q));
            image.origins.push_back({list, q.row});
            at += kOlderEntrySize;
        }
    }

    if (p.fileExists) {
        ParameterValues v{};
        v[P_OwnIp] = ipOctets(p.ownIp);
        v[P_SubnetMask] = ipOctets(p.subnetMask);
        v[P_Gateway] = ipOctets(p.gateway);
        v[P_Port] = fitting(p.port, kOlderParameters[P_Port].width);
        v[P_KeepSocket] = p.keepSocketOpen ? 1 : 0;
        v[P_TimeOut] = fitting(p.timeOutMs, kOlderParameters[P_TimeOut].width);
        v[P_WriteOnData] = p.writeOnChange ? 1 : 0;
        v[P_StationAddress] = fitting(p.stationAddress, kOlderParameters[P_StationAddress].width);
        v[P_Baud] = fitting(p.baudCode, kOlderParameters[P_Baud].width);
        v[P_InputSize] = fitting(p.inputBytes, kOlderParameters[P_InputSize].width);
        v[P_OutputSize] = fitting(p.outputBytes, kOlderParameters[P_OutputSize].width);
        v[P_ReadCount] = fitting(std::int64_t(configuration.read.size()), kOlderParameters[P_ReadCount].width);
        v[P_WriteCount] = fitting(std::int64_t(configuration.write.size()), kOlderParameters[P_WriteCount].width);
        v[P_CyclicDelay] = fitting(p.cyclicDelayMs, kOlderParameters[P_CyclicDelay].width);
        putFields(out + parameterOffset, kOlderParameters, v);
    }
    return image;
}

} // namespace

DeviceImage buildDeviceImage(const Configuration& configuration)
{
    return configuration.parameters.hardware == Hardware::WithDipSwitch ? buildCurrent(configuration)
                                                                        : buildOlder(configuration);
}

Expected<DeviceImage, Error> BuildDeviceImage(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    const Expected<Configuration, Error> typed = loadConfiguration(configuration, messages);
    if (!typed)
        return fail(typed.error());
    return buildDeviceImage(*typed);
}

Result<> WriteDeviceImage(const ActiveConfiguration& configuration, const DeviceImage& image,
                          const MessageTable& messages)
{
    if (Result<> written = writeFileAtomically(configuration.bankPath(), image.bytes); !written)
        return fail(messages.msg(Msg::ImageNotWritten).arg(written.error()));
    return {};
}

Expected<DeviceImage, Error> buildAndWriteDeviceImage(const ActiveConfiguration& configuration,
                                                      const MessageTable& messages)
{
    Expected<DeviceImage, Error> built = BuildDeviceImage(configuration, messages);
    if (!built)
        return built;
    if (const Result<> written = WriteDeviceImage(configuration, *built, messages); !written)
        return fail(Error{ErrorKind::FileUnwritable, written.error()});
    return built;
}

} // namespace marvex
