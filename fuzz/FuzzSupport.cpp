#include "FuzzSupport.h"

#include "corvid/HostPaths.h"
#include "tessel/LogSink.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qxfuzz {

namespace {

std::string g_scratch;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

void RemoveTree(const std::string& path)
{
    ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void RemoveScratch()
{
    if (!g_scratch.empty())
        RemoveTree(g_scratch);
}

// A run killed by a timeout, out of memory or a signal leaves its folder: folders of
// this name form ("qxfuzz-PID-XXXXXX") whose process is gone are removed.
void RemoveStaleFolders(const std::string& base)
{
    DIR* folder = ::opendir(base.c_str());
    if (!folder)
        return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        const std::string prefix = "qxfuzz-";
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || !end || *end != '-')
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            stale.push_back(base + "/" + name);
    }
    ::closedir(folder);
    for (const std::string& path : stale)
        RemoveTree(path);
}

std::string MakeFolder()
{
    std::vector<std::string> bases;
    if (::access("/dev/shm", W_OK) == 0)
        bases.push_back("/dev/shm");
    const char* tmp = std::getenv("TMPDIR");
    bases.push_back(tmp && *tmp ? tmp : "/tmp");
    for (const std::string& base : bases) {
        RemoveStaleFolders(base);
        std::string pattern = base + "/qxfuzz-" + std::to_string(::getpid()) + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()))
            return buffer.data();
    }
    return {};
}

bool IsXmlChar(unsigned long c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

std::string Hex(unsigned long c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04lX", c);
    return buffer;
}

// Decodes one UTF-8 sequence at i strictly; false for anything that is not UTF-8.
bool DecodeUtf8(std::string_view text, std::size_t& i, unsigned long& c)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    unsigned long min = 0;
    if (b0 < 0x80) {
        c = b0;
        ++i;
        return true;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size())
        return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF)
        return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

} // namespace

const std::string& Scratch()
{
    if (g_scratch.empty()) {
        g_scratch = MakeFolder();
        if (g_scratch.empty())
            Finding("set-up", "cannot create a scratch folder");
        std::atexit(RemoveScratch);
        // A sanitizer's report ends the process without exit handlers.
        __sanitizer_set_death_callback(RemoveScratch);
        tessel::log::SetCapture([](const std::wstring&) {});
        corvid::HostPaths::Configure(g_scratch + "/home", g_scratch + "/user");
    }
    return g_scratch;
}

bool WriteFile(const std::string& path, std::string_view bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

void Finding(const std::string& property, const std::string& detail)
{
    std::fprintf(stderr, "\n==qxfuzz== FINDING: %s\n==qxfuzz== %s\n", property.c_str(), detail.c_str());
    std::fflush(stderr);
    RemoveScratch();
    std::abort();
}

std::size_t FirstBadXmlCharacter(std::string_view text, std::string& what)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        // Inside comments and CDATA sections "&#" is no reference; their characters
        // are checked all the same.
        for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"},
                                          std::pair<std::string_view, std::string_view>{"<![CDATA[", "]]>"}}) {
            if (text.substr(i, open.size()) == open) {
                std::size_t end = text.find(close, i + open.size());
                end = end == std::string_view::npos ? text.size() : end + close.size();
                std::size_t j = i;
                while (j < end) {
                    const std::size_t cat = j;
                    unsigned long c = 0;
                    if (!DecodeUtf8(text, j, c)) {
                        what = "bytes that are not UTF-8";
                        return cat;
                    }
                    if (!IsXmlChar(c)) {
                        what = "character " + Hex(c);
                        return cat;
                    }
                }
                i = end;
                break;
            }
        }
        if (i != at)
            continue;
        if (text.substr(i, 2) == "&#") {
            std::size_t j = i + 2;
            const bool hex = j < text.size() && text[j] == 'x';
            if (hex)
                ++j;
            unsigned long c = 0;
            std::size_t digits = 0;
            for (; j < text.size() && text[j] != ';'; ++j, ++digits) {
                const char d = text[j];
                int v = d >= '0' && d <= '9' ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                     : -1;
                if (v < 0) {
                    what = "a malformed character reference";
                    return at;
                }
                c = c * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                if (c > 0x10FFFF)
                    c = 0x110000;
            }
            if (j >= text.size() || digits == 0) {
                what = "a malformed character reference";
                return at;
            }
            if (!IsXmlChar(c)) {
                what = "a character reference to " + Hex(c);
                return at;
            }
            i = j + 1;
            continue;
        }
        unsigned long c = 0;
        if (!DecodeUtf8(text, i, c)) {
            what = "bytes that are not UTF-8";
            return at;
        }
        if (!IsXmlChar(c)) {
            what = "character " + Hex(c);
            return at;
        }
    }
    return std::string_view::npos;
}

std::string Around(std::string_view text, std::size_t offset)
{
    const std::size_t from = offset > 40 ? offset - 40 : 0;
    const std::string_view part = text.substr(from, 80);
    std::string shown;
    for (char ch : part) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F || ch == '\\') {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", b);
            shown += buffer;
        } else {
            shown += ch;
        }
    }
    return "offset " + std::to_string(offset) + ": \"" + shown + "\"";
}

} // namespace qxfuzz
