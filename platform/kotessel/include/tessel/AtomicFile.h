#pragma once

// Atomic replacement of a file (platform code only). The bytes go to a temporary file
// beside the target (".<name>.<16 hex digits>.tmp", locked with flock from its creation
// to its rename); every write is checked, the file is flushed (fsync), renamed over
// the target and the folder is flushed. When a step fails before the rename the old
// target stays whole; the temporary file is removed on every path. Temporary files of
// the same target left by a save that was killed (unlocked ones) are removed first.
// A symbolic link, a folder, a special file, a read-only file or a file with several
// hard links at the target is refused, never written through. A new file gets 0666
// less the umask (0600 in a scratch folder, tessel/ScratchFolders.h); a replaced one
// keeps its permission bits, and its owner and group as far as the saver may set them.
// A failure to flush the folder after the rename is reported (the new content is in
// place but not known to be durable).

#include "tessel/Export.h"
#include "tessel/ScratchFolders.h"

#include <functional>
#include <string>
#include <string_view>

namespace tessel::file {

// While a path is set here, no write or copy of the file layer replaces a file there:
// overwrite counts as false for it (an existing file is refused as existing, and the
// rename never replaces one that appeared meanwhile). For a host that checked before a
// long interaction (a wizard) that the user's file did not exist, and must not replace
// what appeared since. Paths compare after being made absolute and lexically normal.
// Thread-safe.
TESSEL_API void SetNoReplace(const std::string& posixPath);
TESSEL_API void ClearNoReplace();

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

// Copies a regular file the same way; the copy gets the source's modification time and
// the permissions of a new file or of the file it replaces, never the source's. With
// overwrite false an existing target is never replaced.
TESSEL_API bool CopyFileAtomically(const std::string& sourcePosixPath, const std::string& targetPosixPath,
                                   bool overwrite, std::wstring& error);

enum class MoveResult { Moved, TargetExists, Failed };

// Moves a regular file or a symbolic link to another name, never over a name that
// exists (TargetExists). On one file system a rename; across file systems a copy made
// beside the target under a temporary name, with the source's mode, times and, as far
// as the mover may, owner, flushed and renamed into place, and only then the source
// removed: at every moment the file is whole under one of its names. A copy cut short
// by a kill stays under the temporary name (".<name>.<16 hex>.tmp", unlocked), which the
// next write or copy of the same target removes. Folders flushed after the rename.
// Failed with the reason otherwise; the source then stays, unless only its removal or
// a folder's flush failed (said in reason).
TESSEL_API MoveResult MoveFileDurably(const std::string& fromPosixPath, const std::string& toPosixPath,
                                      std::wstring& reason);

} // namespace tessel::file
