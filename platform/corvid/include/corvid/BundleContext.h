#pragma once

// The host's service registry as a plug-in sees it. Platform code only.

#include "sof/framework/IBundleContext.h"

#include <map>
#include <mutex>

namespace corvid {

class CORVID_API BundleContext : public sof::framework::IBundleContext {
public:
    BundleContext();
    ~BundleContext() override;

    tessel::share_ptr<sof::framework::IServiceRegistration> registerService(
        const std::wstring& name, tessel::share_ptr<sof::framework::IService> service,
        const sof::framework::Properties& properties) override;
    tessel::share_ptr<sof::framework::IService> getService(const std::wstring& name) override;
    std::vector<std::wstring> getServiceNames() const override;

    // Properties given at registration; empty for an unknown name.
    sof::framework::Properties getServiceProperties(const std::wstring& name) const;
    // Drops every registration (the host does this once, at exit).
    void clear();

    // The one context of this host process, shared by every plug-in.
    static BundleContext& Host();

private:
    struct Entry {
        tessel::share_ptr<sof::framework::IService> service;
        sof::framework::Properties properties;
    };
    mutable std::mutex m_mutex;
    std::map<std::wstring, Entry> m_services;
};

} // namespace corvid
