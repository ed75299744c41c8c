#pragma once

#include "sof/framework/IObject.h"
#include "sof/framework/IService.h"
#include "sof/framework/Properties.h"
#include "tessel/share_ptr.h"

#include <string>
#include <vector>

namespace sof::framework {

// What a registration answers; releasing it leaves the service registered.
class CORVID_API IServiceRegistration : public virtual IObject {
public:
    virtual std::wstring getServiceName() const = 0;
};

// A plug-in's access to the host's service registry.
class CORVID_API IBundleContext : public virtual IObject {
public:
    // Registers a service under a display name; a later registration under the same
    // name replaces the earlier one. A null service is refused (null answer).
    virtual tessel::share_ptr<IServiceRegistration> registerService(const std::wstring& name,
                                                                     tessel::share_ptr<IService> service,
                                                                     const Properties& properties) = 0;
    // The service registered under the display name, or null.
    virtual tessel::share_ptr<IService> getService(const std::wstring& name) = 0;
    // Display names of every registered service, sorted.
    virtual std::vector<std::wstring> getServiceNames() const = 0;
};

// What the host starts and stops.
class CORVID_API IBundleActivator : public virtual IObject {
public:
    virtual void start(IBundleContext* context) = 0;
    virtual void stop(IBundleContext* context) = 0;
};

} // namespace sof::framework
