#pragma once

// The bytes of a file being loaded, in pages of their own (an anonymous mapping) that the
// in-place parse writes into and the conversion into nodes gives back as it goes: once an
// element is converted, the pages before the next one hold nothing that is still needed,
// so the file's bytes and the node tree's copies of them are never all in memory at once.
// Platform-private.

#include <cstddef>
#include <string>

namespace vemo {

class CLoadBuffer {
public:
    CLoadBuffer() = default;
    ~CLoadBuffer();
    CLoadBuffer(const CLoadBuffer&) = delete;
    CLoadBuffer& operator=(const CLoadBuffer&) = delete;

    // The whole file from the descriptor's position, at most tessel::xml::kMaxXmlBytes
    // (EFBIG beyond, before reading when the size says so). False with errno's value in
    // error; running out of memory throws std::bad_alloc.
    bool Read(int fd, int& error);
    // The regular file at the path (POSIX): false when it cannot be opened or read, is
    // not a regular file, or is too large.
    bool ReadFile(const std::string& posixPath);

    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    // Gives back the whole pages below `upTo` (a position inside the buffer, or its end):
    // their bytes are not read again. Cheap to call often.
    void ReleaseBelow(const char* upTo);

private:
    void Grow(std::size_t capacity);

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0; // bytes mapped
    std::size_t m_released = 0; // bytes given back from the start
};

} // namespace vemo
