#pragma once

// The program's own folders in the user's space (the log, configuration, temporary and
// share data folders; platform code only). Files there are opened by name, so whoever
// may write the folder could put a link or another file in their place: the folder must
// be the user's alone.

#include "tessel/Export.h"

#include <string>

namespace tessel::file {

struct FolderState {
    enum class Check {
        Ready,       // a folder of the user's (made, mode 0700, when it was missing)
        MadePrivate, // it was the user's, but others could write it: now 0700
        Unavailable, // it cannot be made or opened (a file in its path, a read-only disk)
        Refused,     // not a folder, or another user's, or others may write it: not to be used
    };
    Check check = Check::Refused;
    // MadePrivate, Unavailable, Refused: one Chinese sentence that names the folder and what was done
    // or why it is not used.
    std::wstring message;
};

// Makes the folder (its missing parents too, mode 0700 each) and checks it: it must be a
// folder (a symbolic link to one counts as that folder) owned by the effective user.
// One that others (its group or anyone) may write is made 0700, unless it has the sticky
// bit (a shared folder such as /tmp, where nobody replaces another's names: left as it
// is); one owned by another
// user is refused whatever its mode (root too refuses a user's folder: it would follow
// what that user put there). what names the folder in the message ("日志文件夹").
// Without create a missing folder is Ready and not made (it is made when first written).
TESSEL_API FolderState PreparePrivateFolder(const std::string& posixFolder, const std::wstring& what,
                                            bool create = true);

} // namespace tessel::file
