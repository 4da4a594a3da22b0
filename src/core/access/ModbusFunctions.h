#pragma once
// The Modbus side of a request, decided in one place for every part that reads a request row
// or a device image: the row checks, the image builders and the dump, the area map, the
// simulator and the windows.
//
// A row's Type text names one of four data types. It is read trimmed (characters 0 to 32 at
// both ends) with the letters a to z compared without regard to case, so " coil STATUS" is
// Coil Status everywhere; any other text is no type. The read list knows all four, the write
// list Coil Status and Holding Register.
//
// The function table holds what each Modbus function code does and the limits the Modbus
// application protocol sets on its quantity.
#include "core/access/SdoFile.h"
#include "core/lang/MessageIds.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string_view>

namespace marvex {

enum class RequestType { CoilStatus, InputStatus, HoldingRegister, InputRegister };

// The type a Type text names in that list; nullopt for a text that names none of them.
std::optional<RequestType> requestTypeOf(SdoList list, std::string_view utf8);
std::optional<RequestType> requestTypeOf(SdoList list, const QString& text);
// The type's text as the dialogs write it: "Coil Status", "Input Status", ...
const char* requestTypeText(RequestType type);
// The type texts of a list as the dialogs write them, the drop-down editor's entries.
QStringList requestTypeTexts(SdoList list);
// Coil Status and Input Status move one bit per point; the registers two bytes.
bool isBitRequestType(RequestType type);

// The Modbus function code of a request of that list and type: a read by its type alone
// (1 coils, 2 input status, 3 holding registers, 4 input registers); a write of one point
// with the single-point code (5, 6), of several with the multiple-point code (15, 16).
int functionCodeOf(SdoList list, RequestType type, std::int64_t points);
// The type code of an entry of the older image layout: a read entry takes its read function
// code, a write entry 1 for coils and 3 for holding registers.
int olderTypeCodeOf(SdoList list, RequestType type);
// The function code a request of the older layout is sent with, from its entry's type code
// (read entries 1 to 4; write entries 1 coils, anything else holding registers) and points;
// 0 for a read type code outside 1 to 4.
int olderFunctionCode(SdoList list, std::uint32_t typeCode, std::int64_t points);

// One Modbus function code and what it does.
struct ModbusFunction {
    int code;
    bool bits;            // one bit per point (coils, input status); else two bytes per register
    bool writes;          // writes to the slave, taking its data from the output area
    int maxPoints;        // the most points one frame carries (1 for the single-point writes)
    Msg name;             // "read holding registers", as the simulator shows it
    const char* dumpName; // the same in the dump of an image, which is not translated
};

// The function of a code; nullptr for a code none of the eight.
const ModbusFunction* modbusFunction(int code);
// Whether a frame of that function can carry points from address on: points 1 to the
// function's maximum and the last point at most 65535.
bool fitsModbus(const ModbusFunction& function, std::int64_t address, std::int64_t points);
// The highest address plus points a request may reach: Modbus addresses run 0 to 65535.
inline constexpr std::int64_t kModbusAddressSpace = 65536;

// Bytes of PROFIBUS data of a request: a bit per point (rounded up to whole bytes) for the bit
// function codes, two bytes per point for every other code.
std::int64_t dataBytesOf(int function, std::int64_t points);

} // namespace marvex
