#pragma once

// File and folder helpers over host paths (Windows form, '\' separators). The text
// helpers only look at the text; the others touch the file system. Every helper
// answers false, "" or an empty list for an empty or unusable path.

#include "tessel/Export.h"

#include <string>
#include <vector>

namespace tessel::commkit {

// One entry found by CFileToolkit::FindFiles: the entry's name (no folder).
struct FindFileEntry {
    std::wstring name;
    bool isDirectory = false;
};

class TESSEL_API CFileToolkit {
public:
    // True for an existing regular file (a symbolic link counts as what it points to).
    static bool FileExist(const std::wstring& path);
    static bool DirectoryExist(const std::wstring& path);

    // File-name part: the text after the last '\' or '/'; "" when the path ends in one.
    static std::wstring GetFileLogicName(const std::wstring& path);
    // Folder part including its trailing separator; "" when the path has no separator.
    static std::wstring GetFileDirectory(const std::wstring& path);
    // File-name part without its last extension ("a.b.xml" gives "a.b").
    static std::wstring GetFileBaseName(const std::wstring& path);
    // Extension of the file-name part from its last dot, dot included; "" when it has none.
    // A dot in a folder name does not count.
    static std::wstring GetFileExtendName(const std::wstring& path);
    // Appends '\' unless the text already ends in '\' or '/'; "" stays "".
    static std::wstring FormatDirectory(const std::wstring& path);
    // The path as the system shows it to a person, for a field, a summary or a message
    // (the host path itself where the system writes paths that way; on Linux the native
    // path with '/' separators, naming the user's own file where the host maps a folder).
    // A name byte without a text form is shown as U+FFFD. "" stays "".
    static std::wstring GetDisplayPath(const std::wstring& path);

    // Copies a regular file. The target is replaced atomically: on failure an old
    // target stays whole. False when the target exists and overwrite is false, when
    // the target is a symbolic link, a folder or read-only, or when any step fails
    // (GetLastErrorText says why). The copy gets the source's modification time; a new
    // file gets the permissions of a new file, a replaced one keeps its own.
    static bool CopyFile(const std::wstring& source, const std::wstring& target, bool overwrite);
    // Moves source onto target in one rename, replacing a target that is there (what
    // CopyFile with overwrite refuses is refused alike); across file systems a copy and
    // the removal of the source. The bytes are not written again. False with
    // GetLastErrorText.
    static bool MoveFile(const std::wstring& source, const std::wstring& target);
    // Why the calling thread's last failed CopyFile or MoveFile failed, in English for the log
    // ("the target is a folder", "...: No space left on device (errno 28)"); "" after
    // a copy that succeeded.
    static std::wstring GetLastErrorText();
    // The calling thread's first failure since the last call to open a file for reading
    // that is there (for any reason but its absence), to read it, or to use what it holds
    // (an XML or data file that does not parse, a rule file a lookup needed that could not
    // be read), by any file helper, XML document, data stream, project or host service:
    // "<path>：<reason>" in Chinese, for the user; "" when there was none. Reading it
    // clears it. A caller that takes a missing file for "nothing to read" asks, so that a
    // file it could not read or use is never taken for a missing one.
    static std::wstring TakeReadError();
    // Why the calling thread's last failed CopyFile or MoveFile failed, as a Chinese phrase for the
    // user ("磁盘空间已满", "目标文件正被另一程序使用"); "" after a copy that succeeded.
    static std::wstring GetLastErrorReason();
    // Removes a file (not a folder); a symbolic link is removed itself.
    static bool DeleteFile(const std::wstring& path);
    // Creates the folder and its missing parents; true when it exists afterwards.
    static bool CreateDirectory(const std::wstring& path);
    // Clears the read-only state (gives the owner write permission).
    static bool SetFileAttributesNormal(const std::wstring& path);
    // True for an existing file or folder whose owner has no write permission.
    static bool IsReadOnly(const std::wstring& path);
    // True when both paths name one existing file (the same device and inode, symbolic
    // links followed): another name of it, a hard link, a link to it.
    static bool IsSameFile(const std::wstring& first, const std::wstring& second);
    // What stands at a path that exists but is not a regular file, as a Chinese noun
    // for a message: "文件夹", "命名管道", "字符设备", "循环的符号链接", or
    // "无法访问的路径（<reason>）"; "" for a regular file and where nothing is (a
    // symbolic link to nothing included).
    static std::wstring GetNotFileKindText(const std::wstring& path);

    // Entries of "folder\pattern", where the pattern's '*' matches any run of characters
    // and '?' one character (case-sensitive). "." and ".." are never listed; sorted by
    // name; a missing folder gives an empty list.
    static std::vector<FindFileEntry> FindFiles(const std::wstring& pattern);
};

} // namespace tessel::commkit
