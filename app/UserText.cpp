#include "UserText.h"

#include "Command.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"

#include <cstdio>
#include <iostream>

#include <termios.h>
#include <unistd.h>

namespace qxhost {

namespace {

void Line(const std::wstring& text)
{
    std::cerr << "qxhost: " << Printable(tessel::text::ToUtf8(text)) << "\n";
}

bool g_quiet = false;

} // namespace

void SetQuiet(bool quiet)
{
    g_quiet = quiet;
}

bool Quiet()
{
    return g_quiet;
}

void Warn(const std::wstring& sentence)
{
    if (!g_quiet)
        Line(L"警告：" + sentence);
}

void Tell(const std::wstring& sentence)
{
    if (!g_quiet)
        std::cout << Printable(tessel::text::ToUtf8(sentence)) << std::endl;
}

bool Steers(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

char32_t CharAt(std::string_view utf8, std::size_t i, std::size_t& length)
{
    const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i + k])); };
    const char32_t lead = b(0);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > utf8.size()) {
        length = 1;
        return 0xFFFD;
    }
    switch (length) {
    case 1: return lead;
    case 2: return (lead & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (lead & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default: return (lead & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

std::string Printable(std::string_view text)
{
    const std::string valid =
        tessel::text::IsValidUtf8(text) ? std::string() : tessel::text::ToUtf8(tessel::text::FromUtf8(text));
    const std::string_view utf8 = valid.empty() ? text : std::string_view(valid);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0, length = 1; i < utf8.size(); i += length) {
        const char32_t c = CharAt(utf8, i, length);
        if (!Steers(c)) {
            out.append(utf8.substr(i, length));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

std::wstring NativePaths(std::wstring message, const std::vector<std::string>& typedPaths)
{
    for (const std::string& typed : typedPaths) {
        const std::wstring host = tessel::path::FromPosix(typed);
        const std::wstring native = tessel::text::FromUtf8(typed);
        if (host.empty() || host == native)
            continue;
        for (std::size_t at = message.find(host); at != std::wstring::npos; at = message.find(host, at + native.size()))
            message.replace(at, host.size(), native);
    }
    return message;
}

int Fail(const std::wstring& sentence)
{
    Line(sentence);
    return ExitFailure;
}

int Fail(const std::wstring& sentence, const std::wstring& reason)
{
    Line(reason.empty() ? sentence : sentence + L"（" + reason + L"）");
    return ExitFailure;
}

int Usage(const std::string& commandName, const std::wstring& sentence)
{
    Line(tessel::text::FromUtf8(commandName) + L": " + sentence);
    for (const CommandInfo& command : Commands())
        if (commandName == command.name)
            std::cerr << "用法：qxhost " << command.name << " " << command.usage << "（详见 qxhost " << command.name
                      << " --help）\n";
    return ExitUsage;
}

bool AsksForHelp(const std::vector<std::string>& words)
{
    for (const std::string& word : words) {
        if (word == "--")
            return false;
        if (word == "--help" || word == "-h")
            return true;
    }
    return false;
}

namespace {

// Reads up to the line break, keeping at most MaxSecretLineBytes.
SecretLine ReadBoundedLine(std::string& line)
{
    line.clear();
    std::streambuf* input = std::cin.rdbuf();
    for (;;) {
        const int c = input->sbumpc();
        if (c == std::char_traits<char>::eof())
            return line.empty() ? SecretLine::EndOfInput : SecretLine::Read;
        if (c == '\n')
            return SecretLine::Read;
        if (line.size() == MaxSecretLineBytes)
            return SecretLine::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

} // namespace

SecretLine ReadSecretLine(const std::wstring& what, std::string& line)
{
    if (!::isatty(STDIN_FILENO))
        return ReadBoundedLine(line);
    std::cerr << "请输入" << tessel::text::ToUtf8(what) << "：" << std::flush;
    termios saved {};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    const SecretLine read = ReadBoundedLine(line);
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
    return read;
}

std::wstring PasswordLengthProblem(const std::string& password)
{
    const int units = VemoProjectLib::BILLAPI_PasswordLength(tessel::text::FromUtf8(password));
    if (units <= VemoProjectLib::MaxPasswordLength)
        return std::wstring();
    return L"密码过长：最多 " + std::to_wstring(VemoProjectLib::MaxPasswordLength) +
           L" 个字符（U+FFFF 以上的字符算两个），这个有 " + std::to_wstring(units) + L" 个";
}

} // namespace qxhost
