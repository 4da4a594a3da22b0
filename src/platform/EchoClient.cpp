/*
 * Reads a dotted address from left to right into one 32-bit number, and gives nothing as soon as
 * the text departs from four parts.
 */
#include "platform/EchoClient.h"

namespace marvex::platform {

std::optional<std::uint32_t> parseDottedIPv4(std::string_view host)
{
    std::uint32_t address = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (i < host.size() && host[i] >= '0' && host[i] <= '9') {
            value = value * 10 + static_cast<std::uint32_t>(host[i] - '0');
            // Checked after each digit, so a long run of digits cannot overflow value.
            if (value > 255)
                return std::nullopt;
            ++i;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        address = (address << 8) | value;
        ++parts;
        if (parts < 4) {
            if (i >= host.size() || host[i] != '.')
                return std::nullopt;
            ++i;
        }
    }
    if (i != host.size())
        return std::nullopt;
    return address;
}

} // namespace marvex::platform
