#include "corvid/ProjectNames.h"

#include "tessel/Reasons.h"
#include "tessel/RegularFile.h"
#include "tessel/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvid {

namespace {

// A name is counted in characters, as a person counts it. The file name with its
// extension and the names of its temporary files beside it must fit the file system's
// 255 bytes: 60 characters of up to 4 bytes in UTF-8 do; only a name of many characters
// beyond the basic plane (4 bytes each) can pass 200 bytes.
constexpr std::size_t kMaxNameCharacters = 60;
constexpr std::size_t kMaxNameBytes = 200;

// "U+0001": how a character that cannot be shown is named in a sentence.
std::wstring CodePoint(wchar_t c)
{
    wchar_t buffer[16];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Controls (C0, DEL, C1) and what XML 1.0 cannot hold: never part of a name or path
// that goes into a request.
bool Unwritable(wchar_t c)
{
    const char32_t u = static_cast<char32_t>(c);
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || !tessel::text::IsXmlChar(u);
}

// White space of any width, whatever the locale: ASCII blanks, no-break spaces, the
// typographic spaces and the ideographic (full-width) space.
bool IsBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r') || c == L'\u00A0' || c == L'\u1680' ||
           (c >= L'\u2000' && c <= L'\u200B') || c == L'\u202F' || c == L'\u205F' || c == L'\u3000' ||
           c == L'\uFEFF';
}

wchar_t AsciiUpper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool IsDeviceName(const std::wstring& name)
{
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (wchar_t& c : stem)
        c = AsciiUpper(c);
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

} // namespace

std::wstring ProjectNameProblem(const std::wstring& name)
{
    bool blank = true;
    for (wchar_t c : name)
        blank = blank && IsBlank(c);
    if (blank)
        return L"工程名称不能为空白。";
    for (wchar_t c : name)
        if (Unwritable(c))
            return L"工程名称不能含有控制字符或 XML 文件不能保存的字符（" + CodePoint(c) + L"）：" + name;
    if (name.find_first_of(L"/\\") != std::wstring::npos)
        return L"工程名称不能含有路径分隔符（/ 或 \\）：" + name;
    if (const std::size_t at = name.find_first_of(L":*?\"<>|"); at != std::wstring::npos)
        return L"工程名称不能含有“" + name.substr(at, 1) +
               L"”（Windows 的文件名不允许 \\ / : * ? \" < > |，而工程文件常要交给 Windows 用户）：" + name;
    if (name == L"." || name == L"..")
        return L"工程名称不能是 . 或 ..。";
    if (name.back() == L'.' || IsBlank(name.back()))
        return L"工程名称不能以点或空白结尾（Windows 会去掉它们，文件就换了名字）：" + name;
    if (IsDeviceName(name))
        return L"工程名称不能是 Windows 的设备名（CON、PRN、AUX、NUL、COM1–COM9、LPT1–LPT9）：" + name;
    if (name.size() > kMaxNameCharacters)
        return L"工程名称太长：最多 " + std::to_wstring(kMaxNameCharacters) + L" 个字符，现在有 " +
               std::to_wstring(name.size()) + L" 个字符。";
    if (const std::size_t bytes = tessel::text::ToUtf8(name).size(); bytes > kMaxNameBytes)
        return L"工程名称太长：其中的生僻字或符号在文件名中各占 4 个字节，文件名最多 " + std::to_wstring(kMaxNameBytes) +
               L" 个字节，这个名称有 " + std::to_wstring(bytes) + L" 个字节。";
    return std::wstring();
}

std::wstring WithoutExtension(const std::wstring& name, const std::wstring& extension)
{
    std::wstring ext = extension;
    while (!ext.empty() && ext.front() == L'.')
        ext.erase(ext.begin());
    if (ext.empty() || name.size() <= ext.size() + 1 || name[name.size() - ext.size() - 1] != L'.')
        return name;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (AsciiUpper(name[name.size() - ext.size() + i]) != AsciiUpper(ext[i]))
            return name;
    return name.substr(0, name.size() - ext.size() - 1);
}

std::wstring ProjectPathProblem(const std::string& path)
{
    if (path.empty())
        return L"工程文件名为空";
    if (path.find('\\') != std::string::npos)
        return L"工程文件路径不能含反斜杠 \\（它在工程路径中是目录分隔符，会指向另一个文件）：" +
               tessel::text::FromUtf8(path);
    return std::wstring();
}

std::wstring RequestPathProblem(const std::string& path)
{
    if (std::wstring problem = ProjectPathProblem(path); !problem.empty())
        return problem;
    const std::wstring text = tessel::text::FromUtf8(path);
    for (wchar_t c : text)
        if (Unwritable(c))
            return L"路径不能含有控制字符或 XML 文件不能保存的字符（" + CodePoint(c) + L"）：" + text;
    return std::wstring();
}

std::wstring ProjectFolderProblem(const std::string& folder)
{
    const std::wstring named = tessel::text::FromUtf8(folder);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? L"工程所在的文件夹不存在：" + named
                               : L"无法访问工程所在的文件夹：" + named + L"（" + tessel::text::ErrnoReason(errno) + L"）";
    if (!S_ISDIR(st.st_mode))
        return L"工程所在的位置不是文件夹：" + named + L"（这是" +
               tessel::file::KindText(tessel::file::KindOfMode(st.st_mode)) + L"）";
    // The real test: a file the kernel lets us make (root too is stopped by a read-only
    // file system); an unnamed one, or else a named one removed at once.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    int error = errno;
    if (fd < 0 && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) {
        std::string name = folder + "/.qxhost-probe-XXXXXX";
        fd = ::mkstemp(name.data());
        error = errno;
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0)
        return L"不能在文件夹 " + named + L" 中新建工程（" + tessel::text::ErrnoReason(error) + L"）";
    ::close(fd);
    return std::wstring();
}

} // namespace corvid
