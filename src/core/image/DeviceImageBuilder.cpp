// BuildDeviceImage and WriteDeviceImage: the compile step of Update Device.

#include "foundation/Files.h"
#include "core/access/ModbusFunctions.h"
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
#include <cstddef>
#include <cstring>
#include <string_view>

namespace marvex {

namespace {

using namespace image;

// A build stops at the first value it cannot use, wherever it is found, by throwing the
// Error that names file, list, row and value; BuildDeviceImage returns it.
[[noreturn]] void stop(const QString& text)
{
    throw Error{ErrorKind::InputRefused, text};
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

QString elementWhere(const QString& path, const char* element, const MessageTable& messages)
{
    return QStringLiteral("%1: %2").arg(shown(path), messages.msg(Msg::ImageElement).arg(QLatin1String(element)));
}

// The largest value a field of that many bytes holds.
constexpr std::int64_t widest(int width)
{
    return (std::int64_t(1) << (8 * width)) - 1;
}

// A value goes into its field only when the field holds it: a number that does not fit is
// refused with the value as it was written and the range of the field, never cut to its low
// bits on its way into the image.
[[noreturn]] Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void
failRange(const QString& where, const QString& text, std::int64_t low, std::int64_t high, const MessageTable& messages)
{
    stop(messages.msg(Msg::ImageOutOfRange).arg(where, text, QString::number(low), QString::number(high)));
}

// The text of an element the older layout's parameter block requires.
QString requiredText(const ParGenFile& parGen, const QString& path, const char* element, const MessageTable& messages)
{
    std::optional<QString> text = parGen.text(element);
    if (!text)
        stop(messages.msg(Msg::ImageElementMissing).arg(shown(path), QLatin1String(element)));
    return std::move(*text);
}

// An element of the older layout's parameter block: required, an integer, and within its field.
std::uint32_t requiredElement(const ParGenFile& parGen, const QString& path, const char* element, int width,
                              const MessageTable& messages)
{
    const QString text = requiredText(parGen, path, element, messages);
    const std::optional<std::int64_t> value = toInt64(text);
    if (!value)
        stop(QStringLiteral("%1: %2").arg(
            shown(path), notAnInteger(messages.msg(Msg::ImageElement).arg(QLatin1String(element)), text, messages)));
    if (*value < 0 || *value > widest(width))
        failRange(elementWhere(path, element, messages), text, 0, widest(width), messages);
    return std::uint32_t(*value);
}

// A flag of the older layout's parameter block: required, and "0" or "1" exactly, the texts
// Set Communication writes and shows; any other text would mean one thing in the dialog (off)
// and another in the device, so it is refused.
std::uint32_t requiredFlag(const ParGenFile& parGen, const QString& path, const char* element,
                           const MessageTable& messages)
{
    const QString text = requiredText(parGen, path, element, messages);
    if (text == QLatin1String("0") || text == QLatin1String("1"))
        return text.toUInt();
    failRange(elementWhere(path, element, messages), text, 0, 1, messages);
}

// An element of the current layout's general block: its default when missing or no integer,
// refused when it is an integer its field cannot hold.
std::uint32_t elementOr(const ParGenFile& parGen, const QString& path, const char* element, int fallback,
                        std::int64_t high, const MessageTable& messages)
{
    const std::optional<QString> text = parGen.text(element);
    const std::optional<std::int64_t> value = text ? toInt64(*text) : std::nullopt;
    if (!value)
        return std::uint32_t(fallback);
    if (*value < 0 || *value > high)
        failRange(elementWhere(path, element, messages), *text, 0, high, messages);
    return std::uint32_t(*value);
}

GeneralValues currentGeneralValues(const ParGenFile& parGen, const QString& path, const MessageTable& messages)
{
    // The gateway is on only as Set Communication shows it and checks its octets: a gateway
    // the engineer saw switched off never goes into the image.
    const bool gateway = parGen.flagOn("TCP_EN_GAT");
    GeneralValues g{};
    for (const CurrentParGenValue& v : kCurrentParGen) {
        // The gateway octets go into the image only while the gateway is on.
        if (v.field == G_Gateway && !gateway)
            continue;
        if (isAddress(v.elements)) {
            std::array<std::uint32_t, 4> octet{};
            for (int i = 0; i < 4; ++i)
                octet[i] = elementOr(parGen, path, v.elements[i], v.defaults[i], 255, messages);
            g[v.field] = ipNumber(int(octet[0]), int(octet[1]), int(octet[2]), int(octet[3]));
        } else {
            g[v.field] =
                elementOr(parGen, path, v.elements[0], v.defaults[0], widest(kGeneralFields[v.field].width), messages);
        }
    }
    if (!gateway)
        g[G_Gateway] = 0xFFFFFFFFu;
    return g;
}

// ---- sdo.xml ----

void loadSdo(SdoRowsView& sdo, const QString& path)
{
    if (const Result<> loaded = sdo.load(path); !loaded)
        throw Error{ErrorKind::FileUnreadable, loaded.error()};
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

// One row of sdo.xml with the attribute rules of the builders. Every number is read with the
// one integer conversion and must fit the field it goes into.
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
    // A required number, of any size.
    std::int64_t requiredNumber(SdoField f) const
    {
        const std::optional<std::int64_t> v = toInt64Utf8(requiredAttribute(f));
        if (!v)
            failNotAnInteger(f);
        return *v;
    }
    // A required number within low .. high.
    std::int64_t required(SdoField f, std::int64_t low, std::int64_t high) const
    {
        return fitting(f, requiredNumber(f), low, high);
    }
    // A required number for a field of width bytes.
    std::uint32_t requiredField(SdoField f, int width) const { return std::uint32_t(required(f, 0, widest(width))); }
    std::uint32_t requiredIp() const
    {
        // Read in order, so that the first missing or wrong part is the one reported.
        const std::int64_t ip1 = required(F_IP1, 0, 255);
        const std::int64_t ip2 = required(F_IP2, 0, 255);
        const std::int64_t ip3 = required(F_IP3, 0, 255);
        const std::int64_t ip4 = required(F_IP4, 0, 255);
        return ipNumber(ip1, ip2, ip3, ip4);
    }
    // A number with a default for a missing attribute or a text that is no integer; an integer
    // the field of width bytes cannot hold is refused.
    std::uint32_t fieldOr(SdoField f, int width, std::int64_t fallback) const
    {
        const std::optional<std::int64_t> v = row_.attr[f] ? toInt64Utf8(row_.attr[f]) : std::nullopt;
        if (!v)
            return std::uint32_t(fallback);
        return std::uint32_t(fitting(f, *v, 0, widest(width)));
    }
    bool textIs(SdoField f, const char* value) const { return row_.attr[f] && std::strcmp(row_.attr[f], value) == 0; }

    std::int64_t fitting(SdoField f, std::int64_t value, std::int64_t low, std::int64_t high) const
    {
        if (value < low || value > high)
            failRange(where(f), QString::fromUtf8(row_.attr[f]), low, high, messages_);
        return value;
    }

    // The row's type, as every part reads it; a text that names none of the list's types is
    // refused.
    RequestType requiredType(const char* text) const
    {
        if (const std::optional<RequestType> type = requestTypeOf(list_, std::string_view(text)))
            return *type;
        stop(messages_.msg(Msg::ImageUnknownType)
                 .arg(where(F_Type), QString::fromUtf8(text), requestTypeTexts(list_).join(QLatin1String(", "))));
    }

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
            .arg(shown(path_), listName(list_, messages_), QString::number(rowNumber_),
                 QLatin1String(kSdoAttribute[f]));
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

// The most points a record's fields take for that function: the points field holds 16 bits
// and the data byte count 8.
std::int64_t mostPointsOf(int function)
{
    const std::int64_t byByteCount = dataBytesOf(function, 8) == 1 ? 255 * 8 : 255 / 2;
    return std::min<std::int64_t>(byByteCount, widest(kRecordFields[R_Points].width));
}

// The request record of one enabled row. The attributes are read in a fixed order, so that
// the first missing one is the one reported.
RecordValues currentRecord(const RowReader& row, SdoList list, int defaultPort)
{
    const bool write = list == SdoList::Write;
    RecordValues r{};
    r[R_SlaveIp] = row.requiredIp();
    r[R_Port] = row.fieldOr(F_Port, kRecordFields[R_Port].width, defaultPort);
    r[R_SlaveId] = row.fieldOr(F_Slave_ID, kRecordFields[R_SlaveId].width, 1);
    // A write row's function code depends on its points, so its NPoint is read first; the
    // range of NPoint depends on the function, so it is checked once both are known.
    std::optional<std::int64_t> points;
    if (write)
        points = row.requiredNumber(F_NPoint);
    // A write row without Type is a holding register, as the access dialog reads it.
    const RequestType type =
        write && !row.text(F_Type) ? RequestType::HoldingRegister : row.requiredType(row.requiredAttribute(F_Type));
    if (!write)
        points = row.requiredNumber(F_NPoint);
    const int function = functionCodeOf(list, type, *points);
    row.fitting(F_NPoint, *points, 0, mostPointsOf(function));
    r[R_Function] = std::uint32_t(function);
    r[R_Points] = std::uint32_t(*points);
    r[R_DataBytes] = std::uint32_t(dataBytesOf(function, *points));
    r[R_ModbusAddress] = row.requiredField(F_Address_Mod, kRecordFields[R_ModbusAddress].width);
    r[R_PollTime] = row.fieldOr(F_PollTime, kRecordFields[R_PollTime].width, 1000);
    r[R_MaxErrors] = row.fieldOr(F_MaxError, kRecordFields[R_MaxErrors].width, 0);
    if (write && row.text(F_OnChange) && isOnChangeOn(row.text(F_OnChange)))
        r[R_Flags] |= kFlagOnChange;
    r[R_Position] = row.requiredField(F_Address_Profi, kRecordFields[R_Position].width);
    r[R_StartBit] = row.fieldOr(F_Bit, kRecordFields[R_StartBit].width, 0);
    // A row without Swap swaps, as the access dialog reads it (ticked).
    if (!row.text(F_Swap) || row.textIs(F_Swap, "Y"))
        r[R_Flags] |= kFlagSwap;
    return r;
}

// The type code of an older entry. A write row without Type is a holding register, as the
// access dialog reads it. A disabled row with a blank Type keeps the code of a holding
// register, as the dialogs have always written it: its type was never checked.
std::uint32_t olderType(const RowReader& row, SdoList list)
{
    const char* text = row.text(F_Type);
    if (list == SdoList::Read)
        text = row.requiredAttribute(F_Type);
    else if (!text)
        return std::uint32_t(olderTypeCodeOf(list, RequestType::HoldingRegister));
    if (!requestTypeOf(list, std::string_view(text)) && trimControl(XmlDocument::textOf(text)).isEmpty()
        && !row.textIs(F_Enable, "Y") && row.text(F_Enable))
        return std::uint32_t(olderTypeCodeOf(list, RequestType::HoldingRegister));
    return std::uint32_t(olderTypeCodeOf(list, row.requiredType(text)));
}

EntryValues olderEntry(const RowReader& row, SdoList list)
{
    const auto& fields = list == SdoList::Read ? kOlderReadEntry : kOlderWriteEntry;
    EntryValues e{};
    e[E_SlaveIp] = row.requiredIp();
    if (list == SdoList::Read) {
        e[E_Type] = olderType(row, list);
        e[E_ModbusAddress] = row.requiredField(F_Address_Mod, fields[E_ModbusAddress].width);
        e[E_Points] = row.requiredField(F_NPoint, fields[E_Points].width);
        e[E_Position] = row.requiredField(F_Address_Profi, fields[E_Position].width);
    } else {
        e[E_ModbusAddress] = row.requiredField(F_Address_Mod, fields[E_ModbusAddress].width);
        e[E_Points] = row.requiredField(F_NPoint, fields[E_Points].width);
        e[E_Position] = row.requiredField(F_Address_Profi, fields[E_Position].width);
        e[E_Type] = olderType(row, list);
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

    GeneralValues general = currentGeneralValues(parGen, configuration.parGenPath(), messages);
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
                putFields<kRecordFields>(out + std::ptrdiff_t(used) * kRecordSize,
                                         currentRecord(row, list, defaultPort));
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

DeviceImage buildOlder(const ParGenFile& parGen, const ActiveConfiguration& configuration, const MessageTable& messages)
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
                std::array<std::uint32_t, 4> octet{};
                for (int i = 0; i < 4; ++i)
                    octet[i] = requiredElement(parGen, configuration.parGenPath(), v.elements[i], 1, messages);
                p[v.field] = ipNumber(octet[0], octet[1], octet[2], octet[3]);
            } else if (v.field == P_KeepSocket || v.field == P_WriteOnData) {
                p[v.field] = requiredFlag(parGen, configuration.parGenPath(), v.elements[0], messages);
            } else {
                p[v.field] = requiredElement(parGen, configuration.parGenPath(), v.elements[0],
                                             kOlderParameters[v.field].width, messages);
            }
        }
        p[P_ReadCount] = std::uint32_t(readRows.rowCount);
        p[P_WriteCount] = std::uint32_t(writeRows.rowCount);
        putFields(out + parameterOffset, kOlderParameters, p);
    }
    return image;
}

} // namespace

Expected<DeviceImage, Error> BuildDeviceImage(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    try {
        const Result<ParGenFile> parGen = ParGenFile::load(configuration.parGenPath());
        if (!parGen)
            return fail(Error{ErrorKind::FileUnreadable, parGen.error()});
        return isCurrentHardware(*parGen) ? buildCurrent(*parGen, configuration, messages)
                                          : buildOlder(*parGen, configuration, messages);
    } catch (Error& error) {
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
