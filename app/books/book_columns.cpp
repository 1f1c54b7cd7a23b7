#include "app/books/book_columns.h"

#include <cmath>
#include <limits>

namespace tv {

std::int64_t saturating_integer(double value) {
    using Limits = std::numeric_limits<std::int64_t>;
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the largest signed value.
    if (value >= 9223372036854775808.0) return Limits::max();
    if (value <= -9223372036854775808.0) return Limits::min();
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> integer_column(sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(row, column);
        case SQLITE_FLOAT:
            return saturating_integer(sqlite3_column_double(row, column));
        default:
            return std::nullopt;
    }
}

}  // namespace tv
