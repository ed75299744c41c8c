#pragma once

// Whether bytes are the start of a project file at all (platform code only): a file that
// is not tells the user "不是工程文件", one that is but does not load "工程文件已损坏".

#include "vemo/Export.h"

#include <cstddef>
#include <string_view>

namespace vemo {

// The largest project file the model opens (the XML loader's limit).
inline constexpr std::size_t kMaxProjectFileBytes = std::size_t{256} * 1024 * 1024;

// How much of a file StartsAsBillProject needs at most.
inline constexpr std::size_t kProjectHeadBytes = 64 * 1024;

// True when the first element of the text (after a byte order mark, blanks, the XML
// declaration, comments and a document type) is BillProject: "<BillProject" followed by
// a blank, "/" or ">". Only the first kProjectHeadBytes are looked at.
VEMO_API bool StartsAsBillProject(std::string_view head);

} // namespace vemo
