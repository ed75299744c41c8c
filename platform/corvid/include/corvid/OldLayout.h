#pragma once

// The move of a user's files from the single-folder layout of earlier versions
// ($XDG_DATA_HOME/qxhost/{config,log,temp,ShareData,projects}) to the XDG layout of
// corvid::HostPaths (docs/host-folders.md). Platform code only.

#include "sof/framework/Export.h"

#include <string>
#include <utility>
#include <vector>

namespace corvid {

struct MovedFiles {
    // Each file or folder moved: from, to (POSIX).
    std::vector<std::pair<std::string, std::string>> moved;
    // Each one left where it was, with the reason (a file of that name at the new place).
    std::vector<std::pair<std::string, std::wstring>> left;
    // The note that records the move in the data folder; "" when nothing was to move.
    std::string note;
};

// In the XDG layout, once: moves every entry of the old folders to its new folder,
// never over an existing file (such an entry stays, with its reason), removes the old
// folders that are then empty, and writes the note DataFolder()/旧版文件已移动.txt,
// whose presence keeps the move from running again. Nothing with a user root (--user,
// QX_USER) or when no old folder is there. Each move is logged.
CORVID_API MovedFiles MoveOldLayout();

} // namespace corvid
