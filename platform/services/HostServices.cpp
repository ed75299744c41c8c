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

#include "sof/framework/Logger.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/Xml.h"

#include <algorithm>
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

// The product's choices for a new user (系统配置/新用户默认选择.xml): profession + key =
// value for each key the user has never set, added to what was read and to the base the
// session's save compares with, so that a default the user keeps is not written as the
// user's choice. A file that cannot be read gives no defaults, said in the log.
void AddNewUserChoices(UserConfigData& data, UserConfigData& base)
{
    const std::wstring file = tessel::path::FromPosix(corvid::HostPaths::Home() + "/系统配置/新用户默认选择.xml");
    if (!tessel::commkit::CFileToolkit::FileExist(file))
        return;
    tessel::access::CXmlDocument document;
    (void)tessel::commkit::CFileToolkit::TakeReadError();
    if (!document.LoadFile(file)) {
        const std::wstring reason = tessel::commkit::CFileToolkit::TakeReadError();
        if (auto* log = sof::framework::LoggerFactory::getLogger(L"UserConfig"))
            log->log(2, L"新用户的默认选择无法读取，列表从空开始：%1", reason.empty() ? tessel::path::ToDisplay(file) : reason);
        return;
    }
    for (const auto& profession : document.GetElementRoot().GetChildElements(L"Profession")) {
        const std::wstring name = profession.GetAttribute(L"name");
        for (const auto& item : profession.GetChildElements(L"Item")) {
            const std::wstring key = name + item.GetAttribute(L"名称");
            const std::wstring value = item.GetAttribute(L"值");
            if (name.empty() || key == name || value.empty())
                continue;
            const auto has = [&key](const auto& entry) { return entry.first == key; };
            if (std::none_of(data.entries.begin(), data.entries.end(), has)) {
                data.entries.emplace_back(key, value);
                base.entries.emplace_back(key, value);
            }
        }
    }
}

} // namespace

bool RegisterHostServices(corvid::BundleContext& context, std::wstring& note)
{
    UserConfigData data;
    const UserConfigStart start = OpenUserConfig(corvid::HostPaths::UserConfigFile(), data);
    note = start.message;
    UserConfigData base = data;
    AddNewUserChoices(data, base);
    UserConfigStore::Session session{start.writable, start.writePath, base};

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
