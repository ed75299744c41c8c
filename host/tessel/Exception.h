#pragma once

#include "tessel/Export.h"

#include <exception>
#include <string>

namespace tessel {

// The foundation library's exception: carries a message text.
class TESSEL_API Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    ~Exception() override;

    const std::wstring& GetMessage() const noexcept { return m_message; }
    // The message in UTF-8.
    const char* what() const noexcept override;

private:
    std::wstring m_message;
    std::string m_utf8;
};

// An operating-system fault seen as an exception.
class TESSEL_API CSehException : public Exception {
public:
    CSehException(std::wstring message, unsigned int code);
    ~CSehException() override;

    unsigned int GetCode() const noexcept { return m_code; }

    // Installs the translation of hardware faults into CSehException for the calling
    // thread. On this platform faults are signals and are not translated: the call is
    // valid and has no effect.
    static void initialize_seh_trans_to_ce();

private:
    unsigned int m_code = 0;
};

} // namespace tessel
