#include "corvid/BundleContext.h"

namespace corvid {

namespace {

class ServiceRegistration : public sof::framework::IServiceRegistration {
public:
    explicit ServiceRegistration(std::wstring name) : m_name(std::move(name)) {}
    std::wstring getServiceName() const override { return m_name; }

private:
    std::wstring m_name;
};

} // namespace

BundleContext::BundleContext() = default;
BundleContext::~BundleContext() = default;

tessel::share_ptr<sof::framework::IServiceRegistration> BundleContext::registerService(
    const std::wstring& name, tessel::share_ptr<sof::framework::IService> service,
    const sof::framework::Properties& properties)
{
    if (!service)
        return nullptr;
    std::lock_guard lock(m_mutex);
    m_services[name] = Entry{std::move(service), properties};
    return std::make_shared<ServiceRegistration>(name);
}

tessel::share_ptr<sof::framework::IService> BundleContext::getService(const std::wstring& name)
{
    std::lock_guard lock(m_mutex);
    auto it = m_services.find(name);
    return it == m_services.end() ? nullptr : it->second.service;
}

std::vector<std::wstring> BundleContext::getServiceNames() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::wstring> names;
    for (const auto& entry : m_services)
        names.push_back(entry.first);
    return names;
}

sof::framework::Properties BundleContext::getServiceProperties(const std::wstring& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_services.find(name);
    return it == m_services.end() ? sof::framework::Properties() : it->second.properties;
}

void BundleContext::clear()
{
    std::map<std::wstring, Entry> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_services);
    }
    // Services are released outside the lock: a destructor may use the registry.
}

BundleContext& BundleContext::Host()
{
    static BundleContext context;
    return context;
}

} // namespace corvid
