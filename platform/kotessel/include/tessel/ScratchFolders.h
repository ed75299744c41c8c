#pragma once

// The host's folders of working copies (platform code only): the temporary folder
// "临时目录" and the share data folder. Everything the file layer writes there is a
// program's own working file, deleted on every path:
//   - it is created mode 0600, whatever the source's mode (nobody else reads a copy of a
//     user's possibly password-protected project, and the model can always save it);
//   - it is replaced atomically but not flushed (nothing in it has to survive a crash,
//     and on a disk of this kind a flush costs more than the copy);
//   - a copy whose source is larger than any file the model opens (kMaxXmlBytes) is
//     refused before a byte is copied: the copy could only fail to open;
//   - it is held from before its name appears until DeleteFile removes it (an open file
//     description with an OFD read lock on it, apart from the model's own flock), so
//     that another process's RemoveLeftovers can tell it from a leftover of a run that
//     was killed.

#include "tessel/Export.h"

#include <string>
#include <vector>

namespace tessel::file {

// The scratch folders (POSIX, whole names; a trailing '/' is ignored, "" entries are
// left out). Replaces the earlier choice; an empty list sets none. Thread-safe.
TESSEL_API void SetScratchFolders(const std::vector<std::string>& posixFolders);
// One folder alone ("" sets none).
TESSEL_API void SetScratchFolder(const std::string& posixFolder);

// True for a path at or below one of the scratch folders.
TESSEL_API bool IsScratchPath(const std::string& posixPath);

// Removes, in the folder (not below it), the leftovers of runs that were killed: files
// of the program's own name forms, working copies "<GUID>.trpt" (the uppercase form
// CreateGuid gives) and the atomic writer's temporary files ".<name>.<16 hex>.tmp",
// that no live process holds (neither the hold above nor an flock, as an open project
// or a save in progress has), that have one name, and that were made or renamed before
// the clean-up began (a newer one is a live run's: its creator may be about to lock it).
// Answers how many were removed;
// whatever cannot be examined or removed stays. Anything else in the folder is left.
TESSEL_API int RemoveLeftovers(const std::string& posixFolder);

} // namespace tessel::file
