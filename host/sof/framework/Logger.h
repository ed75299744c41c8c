#pragma once

#include "sof/framework/Export.h"

#include <string>

namespace sof::framework {

// A named host logger. Messages carry a level number and "%1", "%2" placeholders
// that are filled from the arguments.
class CORVID_API Logger {
public:
    virtual ~Logger() = default;
    virtual const std::wstring& getName() const = 0;
    virtual void log(int level, const std::wstring& message) = 0;
    virtual void log(int level, const std::wstring& message, const std::wstring& arg1) = 0;
    virtual void log(int level, const std::wstring& message, const std::wstring& arg1, const std::wstring& arg2) = 0;
};

class CORVID_API LoggerFactory {
public:
    // The logger of that name; the same object for the same name, alive until exit.
    static Logger* getLogger(const std::wstring& name);
};

} // namespace sof::framework
