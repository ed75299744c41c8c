#pragma once

#include <string>
#include <string_view>

namespace tessel::file {

// WriteFileAtomically and CopyFileAtomically with the reason alone, without the
// target path in front.
bool WriteFileReason(const std::string& posixPath, std::string_view bytes, std::wstring& reason);
bool CopyFileReason(const std::string& sourcePosixPath, const std::string& targetPosixPath, bool overwrite,
                    std::wstring& reason);

} // namespace tessel::file
