#pragma once

// The module sees every path in the host's Windows form: '\' separators, folders
// ending in '\'. The platform maps them to POSIX at its file operations, and back
// when it hands a path to the module. A host path starting with '\' is absolute.
// Drive letters are not used on this platform; "C:\x" maps to "C:/x", a relative path.
//
// Not every POSIX name has a host form: a name may hold bytes that are not UTF-8, or a
// '\' (an ordinary character to Linux, a separator to the host). Such a byte comes
// into the host path as a lone surrogate (U+DC00 plus the byte: U+DC80-U+DCFF, U+DC5C
// for '\'), and a host path holding any code point without a UTF-8 form maps to no
// POSIX path at all, so a file is never opened or written under another name.

#include "tessel/Export.h"

#include <string>
#include <string_view>

namespace tessel::path {

// Host path -> POSIX path in UTF-8 ('\' becomes '/'), moved below the target of a
// mapped folder it lies in (MapFolder); "" when the host path holds a surrogate or a
// value above U+10FFFF (see IsRepresentable).
TESSEL_API std::string ToPosix(std::wstring_view hostPath);
// POSIX path -> host path ('/' becomes '\'); bytes without a host form are marked as
// above.
TESSEL_API std::wstring FromPosix(std::string_view posixPath);
// Makes every host path at or below folder (POSIX, UTF-8) name the same place below
// target instead: the host's view of a folder of the installation that lives in the
// user's data. Whole names only; a folder mapped again gets the new target; an empty
// target removes the mapping. FromPosix does not map back. Safe from any thread.
TESSEL_API void MapFolder(const std::string& folder, const std::string& target);
// Host path -> the native path a person reads (ToPosix as text): the user's own file for
// a mapped folder; a code point without a UTF-8 form (a name byte that is not UTF-8, a
// marked '\') shown as U+FFFD, so that every host path has a form to show. "" for "".
TESSEL_API std::wstring ToDisplay(std::wstring_view hostPath);
// True when every code point of the host path has a UTF-8 form, so that ToPosix can
// name the file.
TESSEL_API bool IsRepresentable(std::wstring_view hostPath);

} // namespace tessel::path
