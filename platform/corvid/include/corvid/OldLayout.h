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
    // Each one left where it was, with the reason in Chinese (a file of that name at the
    // new place, a full disk, a folder that could not be made).
    std::vector<std::pair<std::string, std::wstring>> left;
    // The note that records the move in the data folder; "" while the move is not done.
    std::string note;
};

// In the XDG layout, until it is done: moves every entry of the old folders to its new
// folder, one mover at a time (an flock on the data folder; a start that comes meanwhile
// waits, then finds the move done). Each file is moved by tessel::file::MoveFileDurably,
// so it is always whole under one of its names, also across file systems and when the
// run is killed; a file at the new place with the same content as the old one (a move
// killed before the source went) counts as moved and the old one goes. Nothing is moved
// over another file: such an entry stays, with its reason. The emptied old folders go.
// When nothing is left for a reason that may pass (a full disk), the note
// DataFolder()/旧版文件已移动.txt is written, and its presence ends the move for good;
// otherwise the next start tries again. Nothing with a user root (--user, QX_USER) or
// when no old folder is there. Each move is logged.
CORVID_API MovedFiles MoveOldLayout();

} // namespace corvid
