#pragma once

#include <cstddef>
#include <string_view>

namespace tessel::text {

// Offset of the first byte of the first ill-formed UTF-8 sequence; npos when none.
std::size_t FindInvalidUtf8(std::string_view bytes);

} // namespace tessel::text
