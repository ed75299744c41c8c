#pragma once

// Which names and paths a new project may have: the one place that decides it, for
// qxhost's commands and the new-project dialog (docs/cli.md, "Names"). Platform code
// only. Each check answers the sentence that says why, or "" when the name or path
// can be used.

#include "sof/framework/Export.h"

#include <string>

namespace corvid {

// A project's name, the file name without its extension. Refused: a blank name
// (only white space); "." and ".."; a character a Windows file name cannot hold
// (\ / : * ? " < > |; the files travel to Windows users); a control character or
// another character an XML 1.0 text cannot hold (U+FFFE, U+FFFF), which the request
// and the project file could not carry; a trailing dot or blank (Windows drops them);
// a Windows device name (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, in any case and
// with any extension); and a name longer than 60 characters, or, of characters beyond
// the basic plane, than 200 bytes of UTF-8. Only the length's sentence leaves the name out.
CORVID_API std::wstring ProjectNameProblem(const std::wstring& name);

// The name as the user meant it: a name typed with the entry's extension
// ("投标.xmd", "投标.XMD" for "xmd") loses it, so that the file is not "投标.xmd.xmd".
CORVID_API std::wstring WithoutExtension(const std::wstring& name, const std::wstring& extension);

// A path the model is handed (POSIX, UTF-8): refused when it is empty or holds a '\'
// (the separator of the host form, so "a\b.xmd" would name another file).
CORVID_API std::wstring ProjectPathProblem(const std::string& path);

// A path that is written into a creation request or a project (a target, a folder, an
// import file): ProjectPathProblem, and refused when it holds a control character or
// another character an XML 1.0 text cannot hold.
CORVID_API std::wstring RequestPathProblem(const std::string& path);

// The folder a new project goes into (POSIX, absolute): refused when nothing is there
// ("工程所在的文件夹不存在：…"), when it is no folder ("…不是文件夹（这是文件）"), or when
// no file can be made in it (no permission, a read-only file system): found by making
// an unnamed file there, which leaves nothing behind.
CORVID_API std::wstring ProjectFolderProblem(const std::string& folder);

} // namespace corvid
