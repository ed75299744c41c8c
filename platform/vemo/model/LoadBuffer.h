#pragma once

// The bytes of a file being loaded, in pages of their own (an anonymous mapping), followed
// by a NUL. The reader decodes values and texts in place there, and the node store keeps
// the pages as the storage of those texts. Platform-private.

#include <cstddef>
#include <string>
#include <string_view>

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
    // Bytes from memory (tests); false when larger than tessel::xml::kMaxXmlBytes.
    bool Assign(std::string_view bytes);

    // size() bytes, and a NUL after them.
    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Gives the whole pages within [from, to) back to the system; they read as zeros
    // afterwards. For bytes a reader has passed and nothing points into any more.
    void Release(char* from, char* to);

private:
    void Grow(std::size_t capacity);

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0; // bytes mapped
};

} // namespace vemo
