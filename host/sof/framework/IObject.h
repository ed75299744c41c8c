#pragma once

#include "sof/framework/Export.h"

namespace sof::framework {

// Root of every object that crosses the module boundary.
class CORVID_API IObject {
public:
    virtual ~IObject() = default;
};

} // namespace sof::framework
