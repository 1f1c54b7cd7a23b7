// A scheme file as a user or an older version may leave it: read, its derived keys dropped, its
// marks checked, its name turned into a file stem and its identity set from that stem, as the
// listing and the save do, then written in the pretty form of the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/schemes/scheme_file.h"
#include "app/schemes/scheme_list.h"
#include "app/shell/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = tv::parse_json({reinterpret_cast<const char*>(data), size});
    if (!value) return 0;
    tv::strip_derived_keys(*value);
    (void)tv::validate_scheme(*value);
    (void)tv::check_scheme_id(tv::scheme_id_of(*value));
    const auto key = tv::scheme_sort_key(*value);
    std::string stem = tv::scheme_file_stem(key.second);
    tv::set_scheme_identity(*value, stem.empty() ? std::string(tv::kGenericId) : stem);
    (void)value->dump(2);
    return 0;
}
