// Serial ports on Windows: each of \\.\COM1 to \\.\COM256 is opened for reading and writing
// without sharing; it is present when that works or when another program holds it (access
// denied).
#include <string>
#include <windows.h>

#include "platform/SerialPorts.h" // after windows.h, whose EnumPorts macro it takes back

namespace marvex::platform {

std::vector<int> EnumPorts()
{
    constexpr int kPortsToProbe = 256;
    std::vector<int> ports;
    for (int n = 1; n <= kPortsToProbe; ++n) {
        const std::wstring name = L"\\\\.\\COM" + std::to_wstring(n);
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            ports.push_back(n);
        } else if (GetLastError() == ERROR_ACCESS_DENIED) {
            ports.push_back(n);
        }
    }
    return ports;
}

} // namespace marvex::platform
