// Reading book columns by their storage class, as the page reader and the index load share it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>

namespace tv {

// A REAL truncated toward zero, saturating at the signed 64-bit limits; NaN gives 0.
std::int64_t saturating_integer(double value);

// The low 32 bits read as a signed value.
inline std::int32_t low_32_bits(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The column as an integer when it is stored as INTEGER or REAL; nothing for NULL, TEXT and BLOB.
std::optional<std::int64_t> integer_column(sqlite3_stmt* row, int column);

}  // namespace tv
