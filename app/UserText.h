#pragma once

// What qxhost writes for people: one line per failure on standard error, in Chinese,
// naming paths as the user typed them, and never a raw control character that a
// hostile file could send to the terminal (docs/cli.md).

#include "corvid/ProjectNames.h"
#include "tessel/Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qxhost {

// Which names and paths the commands accept: decided in one place for the host.
using corvid::ProjectNameProblem;
using corvid::ProjectPathProblem;
using corvid::RequestPathProblem;

// UTF-8 text (an argument, a path) as the wide text of the host.
inline std::wstring W(const std::string& utf8)
{
    return tessel::text::FromUtf8(utf8);
}

// The text with every character that steers a terminal shown as an escape: C0
// controls and DEL as \xHH (\n, \r, \t by name), C1 controls, the line and paragraph
// separators and the bidirectional controls as \uXXXX. Ill-formed UTF-8 shows as U+FFFD.
std::string Printable(std::string_view utf8);

// True for a character that steers a terminal: C0 controls, DEL, C1 controls, the
// line and paragraph separators and the bidirectional controls.
bool Steers(char32_t c);
// The character that starts at byte i of well-formed UTF-8, and its length in bytes.
char32_t CharAt(std::string_view utf8, std::size_t i, std::size_t& length);

// The message with the host form of each path (as the platform names it, with '\')
// replaced by the path as the user typed it.
std::wstring NativePaths(std::wstring message, const std::vector<std::string>& typedPaths);

// -q/--quiet: warnings and progress are not shown, only errors.
void SetQuiet(bool quiet);
bool Quiet();
// "qxhost: 警告：<sentence>" on standard error, unless quiet.
void Warn(const std::wstring& sentence);

// What a command that changed a file did ("已设置工程密码：FILE"), one line on standard
// output, unless quiet. A line that cannot be written changes nothing: the file was.
void Tell(const std::wstring& sentence);

// "qxhost: <sentence>" on standard error; answers ExitFailure.
int Fail(const std::wstring& sentence);
// "qxhost: <sentence>（<reason>）": the technical reason after the sentence.
int Fail(const std::wstring& sentence, const std::wstring& reason);
// "qxhost: <command>: <sentence>" and the command's usage line on standard error;
// answers ExitUsage.
int Usage(const std::string& commandName, const std::wstring& sentence);

// True when the words ask for help ("--help" or "-h" before any "--").
bool AsksForHelp(const std::vector<std::string>& words);

// One line of standard input (a password), without its line break; on a terminal, asked
// for as "请输入<what>：" on standard error and read without echo. At most
// MaxSecretLineBytes are read: the rest of a longer line is left unread.
inline constexpr std::size_t MaxSecretLineBytes = 4096;
enum class SecretLine { Read, EndOfInput, TooLong };
SecretLine ReadSecretLine(const std::wstring& what, std::string& line);

// Why a password (UTF-8) cannot be set: longer than the model's MaxPasswordLength; ""
// when it can.
std::wstring PasswordLengthProblem(const std::string& password);

} // namespace qxhost
