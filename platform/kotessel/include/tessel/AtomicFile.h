#pragma once

// Atomic replacement of a file (platform code only). The bytes go to a temporary file
// beside the target; every write is checked, the file is flushed (fsync), renamed over
// the target and the folder is flushed. When a step fails before the rename the old
// target stays whole; the temporary file is removed on every path. A symbolic link, a
// folder or a read-only file at the target is refused, never written through. A new
// file gets the default permissions, a replaced one keeps its permission bits.
// A failure to flush the folder after the rename is reported (the new content is in
// place but not known to be durable).

#include "tessel/Export.h"

#include <string>
#include <string_view>

namespace tessel::file {

TESSEL_API bool WriteFileAtomically(const std::string& posixPath, std::string_view bytes, std::wstring& error);

// Copies a regular file the same way; the copy gets the source's permission bits and
// modification time. With overwrite false an existing target is never replaced.
TESSEL_API bool CopyFileAtomically(const std::string& sourcePosixPath, const std::string& targetPosixPath,
                                   bool overwrite, std::wstring& error);

} // namespace tessel::file
