#pragma once

// The file layer's system calls. Each one first asks the fault injection whether it
// is to fail, and retries on EINTR. Errors are in errno, as with the system calls.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace tessel::io {

int Open(const char* path, int flags, mode_t mode = 0);
// Reads up to size bytes; -1 on error.
ssize_t Read(int fd, void* buffer, std::size_t size);
// Writes all bytes, in chunks of at most 1 MiB; false on the first failed write.
bool WriteAll(int fd, const char* data, std::size_t size);
// Copies up to size bytes from src to dst at their positions in the kernel
// (copy_file_range: the bytes never pass through the process); the fault injection sees
// it as one read and one write. Copied with bytes > 0, End at the end of src; a failed
// read (noted as Read notes it) or write with errno; Unsupported when the copy cannot be
// made this way (other file systems, or an error the read and write that the caller
// falls back to will tell apart).
enum class CopyOutcome { Copied, End, ReadFailed, WriteFailed, Unsupported };
CopyOutcome CopyRange(int src, int dst, std::size_t size, std::size_t& bytes);
int Fsync(int fd);
int Rename(const char* from, const char* to, bool replace);
int Unlink(const char* path);
int Mkdir(const char* path, mode_t mode);
// The calling thread's first failure, since TakeReadError, to open a file for reading
// that is there (any reason but ENOENT and ENOTDIR), to read an open file, or to use what
// it holds (NoteProblem): "<path>：<reason in Chinese>", "" when none. Reading it clears it.
std::wstring TakeReadError();
// Notes a file that is there but cannot be used (damaged), unless one is noted already.
void NoteProblem(const std::string& path, const std::wstring& reason);

// close() that keeps errno of an earlier failure.
void CloseQuietly(int fd);

// "No such file or directory (errno 2)", in English whatever the locale.
std::wstring ErrnoText(int errorNumber);

// False for an empty path or one holding a NUL character.
bool IsUsablePath(std::string_view posixPath);

} // namespace tessel::io
