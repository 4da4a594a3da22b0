#pragma once
// The serial ports of this computer as COM port numbers.
#include <optional>
#include <string_view>
#include <vector>

// windows.h (through winspool.h) names its printer-port function EnumPorts as a macro, which
// would rename this function to EnumPortsA or EnumPortsW wherever windows.h comes first.
#ifdef EnumPorts
#undef EnumPorts
#endif

namespace marvex::platform {

// The numbers of the serial ports present, ascending, without repeats. A port that another
// program holds open is listed too.
std::vector<int> EnumPorts();

#ifndef _WIN32
// The COM number of a POSIX serial device by the fixed rule: /dev/ttyS0 to /dev/ttyS31 are
// COM1 to COM32, /dev/ttyUSB0 to /dev/ttyUSB31 COM33 to COM64, /dev/ttyACM0 to /dev/ttyACM31
// COM65 to COM96, /dev/ttyAMA0 to /dev/ttyAMA31 COM97 to COM128. Other devices have none.
std::optional<int> comNumberOfDevice(std::string_view devicePath);
// The COM numbers of the devices that have one, ascending, without repeats.
std::vector<int> comNumbersOfDevices(const std::vector<std::string_view>& devicePaths);
#endif

} // namespace marvex::platform
