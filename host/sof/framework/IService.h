#pragma once

#include "sof/framework/IObject.h"

namespace sof::framework {

// Root of every service registered in the bundle context.
class CORVID_API IService : public virtual IObject {
public:
    ~IService() override = default;
};

} // namespace sof::framework
