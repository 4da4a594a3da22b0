// Serial ports on POSIX: the devices that exist, as Qt SerialPort finds them (it does not
// open them, so a port held by another program is listed), numbered by a fixed rule.
#include "platform/SerialPorts.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <string>

namespace marvex::platform {

namespace {

struct Family {
    std::string_view prefix;
    int firstCom;
};
constexpr Family kFamilies[] = {
    {"/dev/ttyS", 1},
    {"/dev/ttyUSB", 33},
    {"/dev/ttyACM", 65},
    {"/dev/ttyAMA", 97},
};
constexpr int kPerFamily = 32;

} // namespace

std::optional<int> comNumberOfDevice(std::string_view devicePath)
{
    for (const Family& family : kFamilies) {
        if (devicePath.size() <= family.prefix.size() || devicePath.substr(0, family.prefix.size()) != family.prefix)
            continue;
        const std::string_view digits = devicePath.substr(family.prefix.size());
        // Plain decimal without leading zeros, below the family's size.
        if (digits.size() > 2 || (digits.size() > 1 && digits[0] == '0'))
            return std::nullopt;
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= kPerFamily)
            return std::nullopt;
        return family.firstCom + n;
    }
    return std::nullopt;
}

std::vector<int> comNumbersOfDevices(const std::vector<std::string_view>& devicePaths)
{
    std::vector<int> numbers;
    for (std::string_view path : devicePaths) {
        if (const auto n = comNumberOfDevice(path))
            numbers.push_back(*n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::vector<int> EnumPorts()
{
    std::vector<std::string> locations;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        locations.push_back(info.systemLocation().toStdString());
    return comNumbersOfDevices(std::vector<std::string_view>(locations.begin(), locations.end()));
}

} // namespace marvex::platform
