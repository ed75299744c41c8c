#include "tessel/Exception.h"

#include "tessel/Utf8.h"

namespace tessel {

Exception::Exception(std::wstring message) : m_message(std::move(message)), m_utf8(text::ToUtf8(m_message)) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return m_utf8.c_str();
}

CSehException::CSehException(std::wstring message, unsigned int code) : Exception(std::move(message)), m_code(code) {}

CSehException::~CSehException() = default;

void CSehException::initialize_seh_trans_to_ce()
{
    // Hardware faults arrive as signals here; turning them into exceptions is not
    // possible safely, so they keep their default action.
}

} // namespace tessel
