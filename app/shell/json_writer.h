// The pretty JSON form of files the program writes for the user: two spaces per level, one
// member or element per line, ": " after keys, "{}" and "[]" when empty, keys in ascending byte
// order at every depth, no final line break. Integers are written as read; other numbers in the
// shortest form that reads back equal ("1.0", "0.1", "1e300", "1e-7").
#pragma once

#include <string>

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// A Storage error when a string is not valid UTF-8.
Result<std::string> pretty_json(const Json& value);

// The shortest text of a finite double that reads back as the same value; "null" otherwise.
std::string json_double_text(double value);

}  // namespace tv
