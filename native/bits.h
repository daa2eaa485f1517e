// Flag arithmetic on image bytes, frequency words and the settings byte.
// Both operands are cut to their low 16 bits and the result is read back as a
// signed 16-bit number, so a result with bit 15 set is negative; callers that
// need the unsigned value add 65536 to a result that is not positive.
#pragma once
#include <cstdint>

namespace native {

// A number as it crosses this library: its low 16 bits, signed.
constexpr std::int16_t low16(std::int64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

constexpr std::int16_t BIT_AND(std::int64_t a, std::int64_t b) { return low16(a & b); }
// Kept for the documented interface of this library; the program does not call it.
constexpr std::int16_t BIT_OR(std::int64_t a, std::int64_t b) { return low16(a | b); }

}  // namespace native
