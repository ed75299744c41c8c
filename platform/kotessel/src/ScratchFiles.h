#pragma once

// The hold on working files in the scratch folders (tessel/ScratchFolders.h), for the
// atomic writer and the file toolkit.

#include <string>

namespace tessel::file::scratch {

// A new descriptor of the file at path (the temporary file before its rename) with an
// OFD read lock on the whole file; -1 when it cannot be had (the file is then written
// unheld, which only a start that runs at that very moment can notice).
int OpenHold(const std::string& path);
// Keeps holdFd as the hold of targetPath (after the rename), releasing an earlier hold
// of the same path.
void KeepHold(const std::string& targetPath, int holdFd);
// Releases the hold of the path, if any (after the file has been removed).
void ReleaseHold(const std::string& targetPath);
// After a rename of from onto to: the hold of from becomes that of to (an earlier hold of
// to, on the file the rename replaced, is released).
void MoveHold(const std::string& from, const std::string& to);

} // namespace tessel::file::scratch
