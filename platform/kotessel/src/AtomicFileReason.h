#pragma once

#include <string>
#include <string_view>

namespace tessel::file {

// WriteFileAtomically and CopyFileAtomically with the reason alone, without the
// target path in front.
bool WriteFileReason(const std::string& posixPath, std::string_view bytes, std::wstring& reason);
// Moves a regular file onto the target by renaming it (by a copy and a removal across
// file systems), refusing what a copy with overwrite refuses; the source's hold on a
// working file goes with it. reason alone, without the path.
bool MoveFileReason(const std::string& sourcePosixPath, const std::string& targetPosixPath, std::wstring& reason);
bool CopyFileReason(const std::string& sourcePosixPath, const std::string& targetPosixPath, bool overwrite,
                    std::wstring& reason);

} // namespace tessel::file
