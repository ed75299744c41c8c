#include "qxservices/HostServices.h"
#include "qxservices/FileDialogService.h"
#include "qxservices/MainModuleService.h"
#include "qxservices/TemplateConfigService.h"
#include "qxservices/CreationServices.h"
#include "qxservices/SoftwareListenerService.h"
#include "qxservices/UserConfigFile.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "services/CUserConfigService.h"
#include "services/IUserConfigService.h"

#include <map>
#include <mutex>

namespace qxservices {

namespace {

const std::wstring UserConfigServiceName = L"QD_用户配置服务";
const std::wstring UserConfigStoreName = L"service_userconfigservice";
const std::wstring TemplateConfigServiceName = L"QD_配置模板服务";

class UserConfigStore : public IUserConfigService {
public:
    void SetValue(const std::wstring& key, const std::wstring& value) override
    {
        std::lock_guard lock(m_mutex);
        for (auto& entry : m_values) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        m_values.emplace_back(key, value);
    }
    std::wstring GetValue(const std::wstring& key) const override
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_values)
            if (entry.first == key)
                return entry.second;
        return {};
    }
    std::vector<std::pair<std::wstring, std::wstring>> Values() const
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }
    void SetValues(std::vector<std::pair<std::wstring, std::wstring>> values)
    {
        std::lock_guard lock(m_mutex);
        m_values = std::move(values);
    }

    // The session of the context the store is registered in: whether and where it may
    // write the file (UserConfigStart), and what the services held when it was read and
    // after each save (a save writes only what changed since). Each registration has its own.
    struct Session {
        bool writable = true;  // false: the file is not the session's to write (UserConfigStart)
        std::string writePath; // the file a save replaces
        UserConfigData saved;
    };
    Session session() const
    {
        std::lock_guard lock(m_mutex);
        return m_session;
    }
    void setSession(Session session)
    {
        std::lock_guard lock(m_mutex);
        m_session = std::move(session);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::wstring, std::wstring>> m_values;
    Session m_session;
};

} // namespace

bool RegisterHostServices(corvid::BundleContext& context, std::wstring& note)
{
    UserConfigData data;
    const UserConfigStart start = OpenUserConfig(corvid::HostPaths::UserConfigFile(), data);
    note = start.message;
    UserConfigStore::Session session{start.writable, start.writePath, data};

    auto config = std::make_shared<Bill_Rcp::Service_Rcp::CUserConfigService>();
    config->SetEntries(std::move(data.entries));
    context.registerService(UserConfigServiceName, config, sof::framework::Properties());

    auto store = std::make_shared<UserConfigStore>();
    store->SetValues(std::move(data.store));
    store->setSession(std::move(session));
    context.registerService(UserConfigStoreName, store, sof::framework::Properties());

    CTemplateConfigService::Options options;
    options.home = [] { return corvid::HostPaths::Home(); };
    context.registerService(TemplateConfigServiceName, std::make_shared<CTemplateConfigService>(std::move(options)),
                            sof::framework::Properties());
    context.registerService(L"QD_主程序模块服务", std::make_shared<MainModuleService>(), sof::framework::Properties());
    RegisterCreationServices(context);
    context.registerService(L"qxfiledialogservicename", std::make_shared<CQxFileDialogService>(),
                            sof::framework::Properties());
    context.registerService(L"QD_软件监听服务", std::make_shared<SoftwareListenerService>(),
                            sof::framework::Properties());
    return true;
}

bool SaveHostServices(corvid::BundleContext& context, std::wstring& error)
{
    const auto store = std::dynamic_pointer_cast<UserConfigStore>(context.getService(UserConfigStoreName));
    // Nothing of a session was registered in this context: nothing to save.
    if (!store)
        return true;
    UserConfigStore::Session session = store->session();
    // Not this session's to write; the user heard why when it started.
    if (!session.writable)
        return true;
    UserConfigData data;
    if (auto config = std::dynamic_pointer_cast<Bill_Rcp::Service_Rcp::CUserConfigService>(
            context.getService(UserConfigServiceName)))
        data.entries = config->Entries();
    data.store = store->Values();
    UserConfigData written;
    if (!SaveUserConfigChanges(session.writePath, session.saved, data, written, error))
        return false;
    // The next save writes what changes after this one; values another process saved
    // meanwhile are not this session's to write again.
    session.saved = std::move(data);
    store->setSession(std::move(session));
    return true;
}

} // namespace qxservices
