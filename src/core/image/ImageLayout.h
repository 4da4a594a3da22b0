#pragma once
// The two layouts of bank.bin, as tables that the builder writes and the dump reads.
//
// Current hardware (DIP switch): exactly 34816 bytes, 1024 request records of 32 bytes at
// offset 32 x n, then the 2048-byte general block ending with its checksum. No header.
//
// Older hardware (jumper): a byte stream: two header words (8, the offset of the parameter
// block), one 9-byte entry per row of the read list, then per row of the write list, then
// the 28-byte parameter block when the configuration has a ParGen.xml. No checksum.
//
// Integers wider than a byte are little-endian; bytes that no field names are zero.
#include "core/image/ImageEncoding.h"

#include <QString>
#include <string_view>

namespace marvex::image {

// ---- current layout ----------------------------------------------------------------------

inline constexpr int kRecordCount = 1024;
inline constexpr int kRecordSize = 32;
inline constexpr int kGeneralBlockOffset = kRecordCount * kRecordSize; // 32768
inline constexpr int kGeneralBlockSize = 2048;
inline constexpr int kCurrentImageSize = kGeneralBlockOffset + kGeneralBlockSize; // 34816
static_assert(kCurrentImageSize == 34816);

enum RecordField {
    R_Position,      // byte offset of the data in the PROFIBUS input (read) or output (write) area
    R_StartBit,      // first bit within that byte, for the bit types
    R_PollTime,      // milliseconds between two sendings
    R_SlaveId,       // Modbus unit identifier
    R_Function,      // Modbus function code
    R_ModbusAddress, // first register or status bit
    R_Points,        // number of registers or status bits
    R_Port,          // TCP port of the slave
    R_SlaveIp,       // the slave's address
    R_MaxErrors,     // maximum number of errors
    R_DataBytes,     // bytes the request's data occupies in its PROFIBUS area
    R_Flags,         // kFlagOnChange, kFlagSwap
    RecordFieldCount
};
using RecordValues = std::array<std::uint32_t, RecordFieldCount>;

inline constexpr std::array<FieldLayout, RecordFieldCount> kRecordFields{{
    {"position", 0, 2},
    {"start_bit", 2, 2},
    {"poll_time_ms", 4, 4},
    {"slave_id", 8, 1},
    {"function", 9, 1},
    {"modbus_address", 10, 2},
    {"points", 12, 2},
    {"port", 14, 2},
    {"slave_ip", 16, 4, Encoding::IpNumber},
    {"max_errors", 24, 4},
    {"data_bytes", 30, 1},
    {"flags", 31, 1},
}};
static_assert(fieldsFit(kRecordFields, kRecordSize));

inline constexpr std::uint32_t kFlagOnChange = 1u << 0; // write rows: send only when the data changed
inline constexpr std::uint32_t kFlagSwap = 1u << 2;     // swap the two bytes of each register

// The fields of the general block that come from the configuration (offsets inside the block).
enum GeneralField {
    G_TimeOut,      // Modbus answer timeout, ms
    G_RequestCount, // request records in use
    G_OwnIp,        // the gateway's own address
    G_SubnetMask,
    G_Gateway,        // default gateway; 255.255.255.255 when it is off
    G_Port,           // TCP port
    G_PortAgain,      // the same port once more
    G_StationAddress, // PROFIBUS station address
    G_InputSize,      // PROFIBUS input area, bytes
    G_OutputSize,     // PROFIBUS output area, bytes
    G_CyclicDelay,    // idle time between two Modbus requests, ms
    G_Checksum,       // byte sum of block offsets 0 .. 2043
    GeneralFieldCount
};
using GeneralValues = std::array<std::uint32_t, GeneralFieldCount>;

inline constexpr int kChecksumOffset = 2044;

inline constexpr std::array<FieldLayout, GeneralFieldCount> kGeneralFields{{
    {"answer_timeout_ms", 28, 4},
    {"requests_in_use", 36, 4},
    {"own_ip", 40, 4, Encoding::IpOctets},
    {"subnet_mask", 44, 4, Encoding::IpOctets},
    {"default_gateway", 48, 4, Encoding::IpOctets},
    {"tcp_port", 54, 2},
    {"tcp_port_again", 56, 2},
    {"profibus_station", 58, 1},
    {"profibus_input_bytes", 368, 4},
    {"profibus_output_bytes", 372, 4},
    {"cyclic_delay_ms", 400, 4},
    {"checksum", kChecksumOffset, 4},
}};
static_assert(fieldsFit(kGeneralFields, kGeneralBlockSize));

// The words of the general block that never change (offsets inside the block).
inline constexpr std::array<FixedField, 11> kGeneralFixed{{
    {0, 4, 125000},
    {4, 4, 125000},
    {8, 4, 9600},
    {52, 2, 10000},
    {59, 1, 0x40},
    {60, 4, 9600},
    {64, 4, 2},
    {80, 4, 32},
    {384, 4, 0x68800},
    {388, 4, 0x69000},
    {396, 4, 0x60000},
}};

// ---- older layout ------------------------------------------------------------------------

inline constexpr int kOlderHeaderSize = 8;
inline constexpr int kOlderEntrySize = 9;
inline constexpr int kOlderParameterBlockSize = 28;
// Both layouts are assembled in a buffer of this size on the device side.
inline constexpr int kImageBufferSize = 65536;

enum HeaderField { H_FirstEntry, H_ParameterBlock, HeaderFieldCount };
inline constexpr std::array<FieldLayout, HeaderFieldCount> kOlderHeader{{
    {"first_entry_offset", 0, 4},
    {"parameter_block_offset", 4, 4},
}};
static_assert(fieldsFit(kOlderHeader, kOlderHeaderSize));

enum EntryField { E_SlaveIp, E_Type, E_ModbusAddress, E_Points, E_Position, EntryFieldCount };
using EntryValues = std::array<std::uint32_t, EntryFieldCount>;

// A read entry carries its type code after the address; a write entry carries it last.
inline constexpr std::array<FieldLayout, EntryFieldCount> kOlderReadEntry{{
    {"slave_ip", 0, 4, Encoding::IpOctets},
    {"type", 4, 1},
    {"modbus_address", 5, 2},
    {"points", 7, 1},
    {"position", 8, 1},
}};
inline constexpr std::array<FieldLayout, EntryFieldCount> kOlderWriteEntry{{
    {"slave_ip", 0, 4, Encoding::IpOctets},
    {"type", 8, 1},
    {"modbus_address", 4, 2},
    {"points", 6, 1},
    {"position", 7, 1},
}};
static_assert(fieldsFit(kOlderReadEntry, kOlderEntrySize));
static_assert(fieldsFit(kOlderWriteEntry, kOlderEntrySize));

enum ParameterField {
    P_OwnIp,
    P_SubnetMask,
    P_Gateway,
    P_Port,
    P_KeepSocket,     // 1 = keep the connection to a slave open
    P_TimeOut,        // ms
    P_WriteOnData,    // 1 = write only when the data changed
    P_StationAddress, // PROFIBUS station address
    P_Baud,           // PROFIBUS baud-rate code
    P_InputSize,
    P_OutputSize,
    P_ReadCount,   // rows of the read list
    P_WriteCount,  // rows of the write list
    P_CyclicDelay, // ms
    ParameterFieldCount
};
using ParameterValues = std::array<std::uint32_t, ParameterFieldCount>;

inline constexpr std::array<FieldLayout, ParameterFieldCount> kOlderParameters{{
    {"own_ip", 0, 4, Encoding::IpOctets},
    {"subnet_mask", 4, 4, Encoding::IpOctets},
    {"default_gateway", 8, 4, Encoding::IpOctets},
    {"tcp_port", 12, 2},
    {"keep_socket_open", 14, 1},
    {"answer_timeout_ms", 15, 2},
    {"write_on_change", 17, 1},
    {"profibus_station", 18, 1},
    {"profibus_baud_code", 19, 1},
    {"profibus_input_bytes", 20, 1},
    {"profibus_output_bytes", 21, 1},
    {"read_entries", 22, 2},
    {"write_entries", 24, 2},
    {"cyclic_delay_ms", 26, 2},
}};
static_assert(fieldsFit(kOlderParameters, kOlderParameterBlockSize));

// Length of an older image with that many entries, with or without the parameter block.
constexpr std::int64_t olderImageSize(std::int64_t entries, bool withParameters)
{
    return kOlderHeaderSize + kOlderEntrySize * entries + (withParameters ? kOlderParameterBlockSize : 0);
}
// No older image has the length of the current one, so the length tells them apart.
static_assert((kCurrentImageSize - olderImageSize(0, false)) % kOlderEntrySize != 0
              && (kCurrentImageSize - olderImageSize(0, true)) % kOlderEntrySize != 0);

// ---- Modbus types ------------------------------------------------------------------------
// The function codes and type codes themselves are decided in access/ModbusFunctions.h.

// What a function code does, for the dump ("read holding registers"); empty when unknown.
QString functionName(std::uint32_t function);
// What a type code of an older read entry names ("holding register"); empty when unknown.
QString olderTypeName(std::uint32_t code);

} // namespace marvex::image
