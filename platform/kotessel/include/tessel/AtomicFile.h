#pragma once

// Atomic replacement of a file (platform code only). The bytes go to a temporary file
// beside the target (".<name>.<16 hex digits>.tmp", locked with flock from its creation
// to its rename); every write is checked, the file is flushed (fsync), renamed over
// the target and the folder is flushed. When a step fails before the rename the old
// target stays whole; the temporary file is removed on every path. Temporary files of
// the same target left by a save that was killed (unlocked ones) are removed first.
// A symbolic link, a folder, a special file, a read-only file or a file with several
// hard links at the target is refused, never written through. A new file gets the
// default permissions; a replaced one keeps its permission bits, and its owner and
// group as far as the saver may set them. A failure to flush the folder after the
// rename is reported (the new content is in place but not known to be durable).

#include "tessel/Export.h"

#include <functional>
#include <string>
#include <string_view>

namespace tessel::file {

// The folder of scratch files (the host's temporary folder: working copies, deleted on
// every path). A file written or copied at or below it is replaced atomically as
// above but not flushed, file or folder: nothing in it has to survive a crash, and a
// flush costs more than the copy. Whole names only; "" sets none. Thread-safe.
TESSEL_API void SetScratchFolder(const std::string& posixFolder);

TESSEL_API bool WriteFileAtomically(const std::string& posixPath, std::string_view bytes, std::wstring& error);

enum class LockedWrite { Written, TargetExists, Failed };

// WriteFileAtomically for a file that stays locked: lockedFd answers the new file's
// descriptor, holding the exclusive flock it had before the rename, so no other
// process ever finds the new file unlocked. lockedFd is set whenever the new file is
// in place (also when only the folder flush failed), else -1; the caller closes it.
// With overwrite false an existing target, also one that appears before the rename,
// is never replaced: TargetExists. reason holds the reason alone, without the path.
TESSEL_API LockedWrite WriteFileLocked(const std::string& posixPath, std::string_view bytes, bool overwrite,
                                       int& lockedFd, std::wstring& reason);

// WriteFileLocked of a content written as it is made, for one too large to be held in
// memory beside what it is made from: produce calls write with each piece in order
// (write answers false once writing has failed) and answers whether it made the whole
// content; when it does not, nothing is replaced.
TESSEL_API LockedWrite WriteFileLockedPieces(
    const std::string& posixPath, const std::function<bool(const std::function<bool(std::string_view)>& write)>& produce,
    bool overwrite, int& lockedFd, std::wstring& reason);

// Copies a regular file the same way; the copy gets the source's permission bits and
// modification time. With overwrite false an existing target is never replaced.
TESSEL_API bool CopyFileAtomically(const std::string& sourcePosixPath, const std::string& targetPosixPath,
                                   bool overwrite, std::wstring& error);

} // namespace tessel::file
