#pragma once
// The one integer conversion used for every number typed by the user or read from a file:
// leading blanks skipped, an optional sign, decimal digits, or hexadecimal digits after
// "$", "x" or "0x". An empty text, a trailing blank or any other character make the text
// no number. Values outside the target width are no number either.
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace marvex {

std::optional<std::int64_t> toInt64(const QString& text);
std::optional<int> toInt(const QString& text);
// The same conversion on UTF-8 text as it stands in a loaded XML document, without copying.
std::optional<std::int64_t> toInt64Utf8(std::string_view text);
std::optional<int> toIntUtf8(std::string_view text);

// Removes characters with codes 0 to 32 from both ends (the trimming of the file formats).
QString trimControl(const QString& text);

} // namespace marvex
