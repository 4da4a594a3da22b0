// BuildDeviceImage and WriteDeviceImage: the compile step of Update Device.

#include "foundation/Files.h"
#include "core/access/SdoFile.h"
#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"
#include "foundation/Convert.h"
#include "foundation/XmlDocument.h"
#include "core/image/ImageLayout.h"
#include "core/image/USaveBincc.h"
#include "core/params/ParGenDefaults.h"
#include "core/params/ParGenFile.h"

#include <QDir>
#include <cstring>
#include <string_view>

namespace marvex {

namespace {

using namespace image;

// A build stops at the first value it cannot use, wherever it is found, by throwing the
// BuildError that names file, list, row and value; BuildDeviceImage returns it.
[[noreturn]] void stop(const QString& text)
{
    throw BuildError{text};
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

const QString& listWords(SdoList list, const MessageTable& messages)
{
    return messages.msg(list == SdoList::Read ? Msg::ImageReadList : Msg::ImageWriteList);
}

// "read list (ProfiBUS_IN)"
QString listName(SdoList list, const MessageTable& messages)
{
    return QStringLiteral("%1 (%2)").arg(listWords(list, messages), QLatin1String(sdoListElement(list)));
}

QString notAnInteger(const QString& what, const QString& text, const MessageTable& messages)
{
    return messages.msg(Msg::ImageNotAnInteger).arg(what, text);
}

// ---- ParGen.xml ----

using ElementNames = std::array<const char*, 4>; // one element, or the four octets of an address

constexpr ElementNames kOwnIp{"TCP_IP_1", "TCP_IP_2", "TCP_IP_3", "TCP_IP_4"};
constexpr ElementNames kSubnetMask{"TCP_SM_1", "TCP_SM_2", "TCP_SM_3", "TCP_SM_4"};
constexpr ElementNames kGateway{"TCP_GA_1", "TCP_GA_2", "TCP_GA_3", "TCP_GA_4"};

bool isAddress(const ElementNames& names)
{
    return names[1] != nullptr;
}

// The general block's values from ParGen.xml, each with its own default (an address has one
// default per octet).
struct CurrentParGenValue {
    GeneralField field;
    ElementNames elements;
    std::array<int, 4> defaults;
};

const CurrentParGenValue kCurrentParGen[] = {
    {G_OwnIp, kOwnIp, kDefaultOwnIp},
    {G_SubnetMask, kSubnetMask, kDefaultSubnetMask},
    {G_Gateway, kGateway, kDefaultGateway},
    {G_Port, {"TCP_Port"}, {kDefaultTcpPort}},
    {G_PortAgain, {"TCP_Port"}, {kDefaultTcpPort}},
    {G_TimeOut, {"TCP_TimeOut"}, {kDefaultTimeOutMs}},
    {G_CyclicDelay, {"TCP_CyclicT"}, {kDefaultCyclicDelayMs}},
    {G_StationAddress, {"Profi_ID"}, {kDefaultStationAddress}},
    {G_InputSize, {"Profi_NB_IN"}, {kDefaultAreaBytes}},
    {G_OutputSize, {"Profi_NB_OUT"}, {kDefaultAreaBytes}},
};

// The parameter block's values from ParGen.xml, in the order they are read; all required.
struct OlderParGenValue {
    ParameterField field;
    ElementNames elements;
};

const OlderParGenValue kOlderParGen[] = {
    {P_OwnIp, kOwnIp},
    {P_SubnetMask, kSubnetMask},
    {P_Gateway, kGateway},
    {P_Port, {"TCP_Port"}},
    {P_KeepSocket, {"TCP_Disconnect"}},
    {P_TimeOut, {"TCP_TimeOut"}},
    {P_WriteOnData, {"TCP_Write_on_Data"}},
    {P_StationAddress, {"Profi_ID"}},
    {P_Baud, {"Profi_Baud"}},
    {P_InputSize, {"Profi_NB_IN"}},
    {P_OutputSize, {"Profi_NB_OUT"}},
    {P_CyclicDelay, {"TCP_CyclicT"}},
};

int requiredElement(const ParGenFile& parGen, const QString& path, const char* element, const MessageTable& messages)
{
    const std::optional<QString> text = parGen.text(element);
    if (!text)
        stop(messages.msg(Msg::ImageElementMissing).arg(shown(path), QLatin1String(element)));
    const std::optional<int> value = toInt(*text);
    if (!value)
        stop(QStringLiteral("%1: %2").arg(
            shown(path),
            notAnInteger(messages.msg(Msg::ImageElement).arg(QLatin1String(element)), *text, messages)));
    return *value;
}

// The gateway is off when TCP_EN_GAT is missing or holds "0"; any other text leaves it on.
bool gatewayOn(const ParGenFile& parGen)
{
    const std::optional<QString> text = parGen.text("TCP_EN_GAT");
    return text && *text != QLatin1String("0");
}

GeneralValues currentGeneralValues(const ParGenFile& parGen)
{
    GeneralValues g{};
    for (const CurrentParGenValue& v : kCurrentParGen) {
        if (isAddress(v.elements)) {
            std::array<int, 4> octet{};
            for (int i = 0; i < 4; ++i)
                octet[i] = parGen.intOr(v.elements[i], v.defaults[i]);
            g[v.field] = ipNumber(octet[0], octet[1], octet[2], octet[3]);
        } else {
            g[v.field] = std::uint32_t(parGen.intOr(v.elements[0], v.defaults[0]));
        }
    }
    if (!gatewayOn(parGen))
        g[G_Gateway] = 0xFFFFFFFFu;
    return g;
}

// ---- sdo.xml ----

void loadSdo(SdoRowsView& sdo, const QString& path)
{
    if (const Result<> loaded = sdo.load(path); !loaded)
        throw BuildError{loaded.error(), true};
}

const SdoRowsView::List& requiredList(const SdoRowsView& sdo, const QString& path, SdoList list,
                                     const MessageTable& messages)
{
    const SdoRowsView::List& rows = sdo.list(list);
    if (!rows.present)
        stop(messages.msg(Msg::ImageListMissing)
                 .arg(shown(path), QLatin1String(sdoListElement(list)), listWords(list, messages)));
    return rows;
}

// One row of sdo.xml with the attribute rules of the builders.
class RowReader {
public:
    RowReader(const QString& path, SdoList list, int rowNumber, const SdoRowsView::Row& row,
              const MessageTable& messages)
        : path_(path)
        , list_(list)
        , rowNumber_(rowNumber)
        , row_(row)
        , messages_(messages)
    {
    }

    const char* text(SdoField f) const { return row_.attr[f]; }

    const char* requiredAttribute(SdoField f) const
    {
        if (!row_.attr[f])
            failMissing(f);
        return row_.attr[f];
    }
    std::string_view requiredText(SdoField f) const { return requiredAttribute(f); }
    int required(SdoField f) const
    {
        const std::optional<int> v = toIntUtf8(requiredAttribute(f));
        if (!v)
            failNotAnInteger(f);
        return *v;
    }
    std::uint32_t requiredIp() const
    {
        // Read in order, so that the first missing or wrong part is the one reported.
        const int ip1 = required(F_IP1);
        const int ip2 = required(F_IP2);
        const int ip3 = required(F_IP3);
        const int ip4 = required(F_IP4);
        return ipNumber(ip1, ip2, ip3, ip4);
    }
    int intOr(SdoField f, int fallback) const
    {
        return (row_.attr[f] ? toIntUtf8(row_.attr[f]) : std::nullopt).value_or(fallback);
    }
    std::int64_t int64Or(SdoField f, std::int64_t fallback) const
    {
        return (row_.attr[f] ? toInt64Utf8(row_.attr[f]) : std::nullopt).value_or(fallback);
    }
    bool textIs(SdoField f, const char* value) const { return row_.attr[f] && std::strcmp(row_.attr[f], value) == 0; }

private:
    // The failures are kept out of line, so that reading a value stays a few instructions.
    [[noreturn]] Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void failMissing(SdoField f) const
    {
        stop(messages_.msg(Msg::ImageAttributeMissing).arg(where(f)));
    }
    [[noreturn]] Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void failNotAnInteger(SdoField f) const
    {
        stop(notAnInteger(where(f), QString::fromUtf8(row_.attr[f]), messages_));
    }

    QString where(SdoField f) const
    {
        return messages_.msg(Msg::ImageAttribute)
            .arg(shown(path_), listName(list_, messages_), QString::number(rowNumber_), QLatin1String(kSdoAttribute[f]));
    }

    const QString& path_;
    SdoList list_;
    int rowNumber_;
    const SdoRowsView::Row& row_;
    const MessageTable& messages_;
};

// A row counts as enabled for the current hardware when Enable is exactly "Y" or missing.
bool takenRow(const SdoRowsView::Row& row)
{
    return !row.attr[F_Enable] || std::strcmp(row.attr[F_Enable], "Y") == 0;
}

// The request record of one enabled row. The attributes are read in a fixed order, so that
// the first missing one is the one reported.
RecordValues currentRecord(const RowReader& row, SdoList list, int defaultPort)
{
    const bool write = list == SdoList::Write;
    RecordValues r{};
    r[R_SlaveIp] = row.requiredIp();
    r[R_Port] = std::uint32_t(row.intOr(F_Port, defaultPort));
    r[R_SlaveId] = std::uint32_t(row.intOr(F_Slave_ID, 1));
    int points;
    std::string_view type;
    if (write) {
        points = row.required(F_NPoint);
        type = row.requiredText(F_Type);
    } else {
        type = row.requiredText(F_Type);
        points = row.required(F_NPoint);
    }
    const int function = functionCode(write, type, points);
    r[R_Function] = std::uint32_t(function);
    r[R_Points] = std::uint32_t(points);
    r[R_DataBytes] = dataByteCount(function, points);
    r[R_ModbusAddress] = std::uint32_t(row.required(F_Address_Mod));
    r[R_PollTime] = std::uint32_t(row.int64Or(F_PollTime, 1000));
    r[R_MaxErrors] = std::uint32_t(row.int64Or(F_MaxError, 0));
    if (write && (row.textIs(F_OnChange, "Y") || row.textIs(F_OnChange, "y")))
        r[R_Flags] |= kFlagOnChange;
    r[R_Position] = std::uint32_t(row.required(F_Address_Profi));
    r[R_StartBit] = std::uint32_t(row.intOr(F_Bit, 0));
    if (row.textIs(F_Swap, "Y"))
        r[R_Flags] |= kFlagSwap;
    return r;
}

EntryValues olderEntry(const RowReader& row, SdoList list)
{
    EntryValues e{};
    e[E_SlaveIp] = row.requiredIp();
    if (list == SdoList::Read) {
        e[E_Type] = std::uint32_t(olderTypeCode(false, row.requiredText(F_Type)));
        e[E_ModbusAddress] = std::uint32_t(row.required(F_Address_Mod));
        e[E_Points] = std::uint32_t(row.required(F_NPoint));
        e[E_Position] = std::uint32_t(row.required(F_Address_Profi));
    } else {
        e[E_ModbusAddress] = std::uint32_t(row.required(F_Address_Mod));
        e[E_Points] = std::uint32_t(row.required(F_NPoint));
        e[E_Position] = std::uint32_t(row.required(F_Address_Profi));
        // A write row without Type counts as a holding register.
        const char* type = row.text(F_Type);
        e[E_Type] = std::uint32_t(olderTypeCode(true, type ? type : ""));
    }
    return e;
}

// ---- the two layouts ----

DeviceImage buildCurrent(const ParGenFile& parGen, const ActiveConfiguration& configuration,
                         const MessageTable& messages)
{
    DeviceImage image;
    image.layout = DeviceImage::Layout::Current;
    image.bytes = QByteArray(kCurrentImageSize, '\0');
    unsigned char* out = bytesOf(image.bytes);

    GeneralValues general = currentGeneralValues(parGen);
    const int defaultPort = parGen.intOr("TCP_Port", kDefaultTcpPort);

    const QString& path = configuration.sdoPath();
    SdoRowsView sdo;
    loadSdo(sdo, path);
    int used = 0;
    if (sdo.exists) {
        for (SdoList list : {SdoList::Read, SdoList::Write}) {
            requiredList(sdo, path, list, messages); // stops the build when the list is missing
            // Rows are read one by one; the build stops at the first enabled row past the
            // records, however many rows the list holds.
            sdo.forEachRow(list, [&](std::size_t rowNumber, const SdoRowsView::Row& raw) {
                if (!takenRow(raw))
                    return true;
                if (used == kRecordCount)
                    stop(messages.msg(Msg::ImageTooManyRequests)
                             .arg(shown(path), listName(list, messages), QString::number(rowNumber),
                                  QString::number(kRecordCount)));
                const RowReader row(path, list, int(rowNumber), raw, messages);
                putFields<kRecordFields>(out + used * kRecordSize, currentRecord(row, list, defaultPort));
                image.origins.push_back({list, int(rowNumber)});
                ++used;
                return true;
            });
        }
    }
    general[G_RequestCount] = std::uint32_t(used);
    image.requestCount = used;

    unsigned char* block = out + kGeneralBlockOffset;
    for (const FixedField& f : kGeneralFixed)
        putLittleEndian(block + f.offset, f.width, f.value);
    general[G_Checksum] = 0;
    putFields(block, kGeneralFields, general);
    putField(block, kGeneralFields[G_Checksum], byteSum(block, kChecksumOffset));
    return image;
}

DeviceImage buildOlder(const ParGenFile& parGen, const ActiveConfiguration& configuration,
                       const MessageTable& messages)
{
    static const SdoRowsView::List kNoRows;
    const QString& path = configuration.sdoPath();
    SdoRowsView sdo;
    loadSdo(sdo, path);
    const bool hasSdo = sdo.exists;
    const SdoRowsView::List& readRows = hasSdo ? requiredList(sdo, path, SdoList::Read, messages) : kNoRows;
    const SdoRowsView::List& writeRows = hasSdo ? requiredList(sdo, path, SdoList::Write, messages) : kNoRows;
    // Counted before any row is read: a list too long for the device is refused unread.
    const std::int64_t entries = std::int64_t(readRows.rowCount) + std::int64_t(writeRows.rowCount);
    const std::int64_t size = olderImageSize(entries, parGen.exists());
    if (size > kImageBufferSize)
        stop(messages.msg(Msg::ImageTooLarge)
                 .arg(shown(path), QString::number(size), QString::number(readRows.rowCount),
                      QString::number(writeRows.rowCount), QString::number(kImageBufferSize)));

    DeviceImage image;
    image.layout = DeviceImage::Layout::Older;
    image.bytes = QByteArray(qsizetype(size), '\0');
    image.requestCount = int(entries);
    unsigned char* out = bytesOf(image.bytes);
    const int parameterOffset = int(olderImageSize(entries, false));
    putFields(out, kOlderHeader, {std::uint32_t(kOlderHeaderSize), std::uint32_t(parameterOffset)});

    unsigned char* at = out + kOlderHeaderSize;
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        sdo.forEachRow(list, [&](std::size_t rowNumber, const SdoRowsView::Row& raw) {
            const EntryValues entry = olderEntry(RowReader(path, list, int(rowNumber), raw, messages), list);
            if (list == SdoList::Read)
                putFields<kOlderReadEntry>(at, entry);
            else
                putFields<kOlderWriteEntry>(at, entry);
            image.origins.push_back({list, int(rowNumber)});
            at += kOlderEntrySize;
            return true;
        });
    }

    if (parGen.exists()) {
        ParameterValues p{};
        for (const OlderParGenValue& v : kOlderParGen) {
            if (isAddress(v.elements)) {
                std::array<int, 4> octet{};
                for (int i = 0; i < 4; ++i)
                    octet[i] = requiredElement(parGen, configuration.parGenPath(), v.elements[i], messages);
                p[v.field] = ipNumber(octet[0], octet[1], octet[2], octet[3]);
            } else {
                p[v.field] = std::uint32_t(requiredElement(parGen, configuration.parGenPath(), v.elements[0], messages));
            }
        }
        p[P_ReadCount] = std::uint32_t(readRows.rowCount);
        p[P_WriteCount] = std::uint32_t(writeRows.rowCount);
        putFields(out + parameterOffset, kOlderParameters, p);
    }
    return image;
}

} // namespace

Expected<DeviceImage, BuildError> BuildDeviceImage(const ActiveConfiguration& configuration,
                                                   const MessageTable& messages)
{
    try {
        const Result<ParGenFile> parGen = ParGenFile::load(configuration.parGenPath());
        if (!parGen)
            return fail(BuildError{parGen.error(), true});
        return isCurrentHardware(*parGen) ? buildCurrent(*parGen, configuration, messages)
                                          : buildOlder(*parGen, configuration, messages);
    } catch (BuildError& error) {
        return fail(std::move(error));
    }
}

Result<> WriteDeviceImage(const ActiveConfiguration& configuration, const DeviceImage& image,
                          const MessageTable& messages)
{
    if (Result<> written = writeFileAtomically(configuration.bankPath(), image.bytes); !written)
        return fail(messages.msg(Msg::ImageNotWritten).arg(written.error()));
    return {};
}

} // namespace marvex
