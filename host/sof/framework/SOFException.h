#pragma once

#include "sof/framework/Export.h"

#include <stdexcept>
#include <string>

namespace sof::framework {

// Raised by the framework when an object cannot be created or a service misused.
class CORVID_API SOFException : public std::runtime_error {
public:
    explicit SOFException(const std::string& what) : std::runtime_error(what) {}
};

} // namespace sof::framework
