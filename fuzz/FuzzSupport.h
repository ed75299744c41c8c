#pragma once

// What the fuzz targets share: a private scratch folder for the file-based readers,
// whole-file reads and writes, and the way a broken property is reported.

#include <string>
#include <string_view>

namespace qxfuzz {

// A folder of this process, made on first use (below /dev/shm where it can be, so the
// loader's fsyncs cost nothing, else below $TMPDIR), removed with its files at exit,
// on a finding and on a sanitizer's report; the folders of runs that were killed are
// removed by the next run. The host's user folder and log point into it; log lines
// are dropped.
const std::string& Scratch();

// False when the file cannot be written or read whole.
bool WriteFile(const std::string& path, std::string_view bytes);
bool ReadFile(const std::string& path, std::string& bytes);

// Reports a broken property on standard error and aborts, so libFuzzer keeps the input.
[[noreturn]] void Finding(const std::string& property, const std::string& detail);

// Where the document first breaks XML 1.0's character rules (raw text that is not UTF-8,
// control characters other than tab, line feed and carriage return, U+FFFE, U+FFFF,
// surrogates; character references to any of these or beyond U+10FFFF): the byte
// offset and a description, or npos when it keeps them all.
std::size_t FirstBadXmlCharacter(std::string_view text, std::string& what);

// Bytes around offset, escaped, for a finding's message.
std::string Around(std::string_view text, std::size_t offset);

} // namespace qxfuzz
