/*
 * Declares the built-in message texts, one string per message index.
 */
#pragma once
#include <array>
#include <cstddef>

namespace marvex {

inline constexpr std::size_t kMessageCount = 1098;
extern const std::array<const char*, kMessageCount> kBuiltinMessages;

} // namespace marvex
