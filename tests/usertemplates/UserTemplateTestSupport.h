#pragma once

// Support of the user template tests: an installation and a user folder with user
// templates (real project files), the module started in a real bundle context with the
// host's software listener, and the message boxes answered and recorded.

#include "GuiTest.h"
#include "TestEnv.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "corvid/UiDriver.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "qxservices/SoftwareListenerService.h"
#include "rcp/widgets/Style.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "services/ILoadNewWizardService.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"

#include <algorithm>
#include <sys/stat.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace usertpl {

inline const std::wstring UserProject = L"00corvid.category.UserProject";

inline rcp::WizardRegistry& Registry()
{
    return *dynamic_cast<rcp::WizardRegistry*>(rcp::WorkbenchPlugin::getDefault()->getWizardRegistry().get());
}

inline std::vector<tessel::share_ptr<rcp::extensionpoint::IWizardDescriptor>> UserEntries()
{
    std::vector<tessel::share_ptr<rcp::extensionpoint::IWizardDescriptor>> entries;
    for (const auto& descriptor : Registry().getWizards())
        if (descriptor->getCategory() == UserProject)
            entries.push_back(descriptor);
    return entries;
}

inline void RemoveUserEntries()
{
    for (const auto& descriptor : UserEntries())
        Registry().RemoveWizardDescriptor(descriptor);
}

// Names in a POSIX folder, sorted; none for a missing folder.
// The project information of a project file; empty when it does not open.
inline std::map<std::wstring, std::wstring> ReadInfo(const std::string& posixPath)
{
    std::map<std::wstring, std::wstring> values;
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    if (project->Open(tessel::path::FromPosix(posixPath), L"", 0)) {
        auto* info = project->GetCommonPart()->GetProjectInfo();
        for (const auto& key : info->GetInfoKeys())
            values[key] = info->GetInfo(key, L"");
    }
    project->Release();
    return values;
}

inline const char* const SystemXmd =
    "<System><TemplateExtendNameList><计价变电招标工程>.xmd</计价变电招标工程>"
    "<用户工程模板>.xmd</用户工程模板></TemplateExtendNameList></System>";

// An installation and a user folder chosen for the host while the object lives, with
// the module started; the user-template entries it leaves are removed at the end.
class TemplateHost {
public:
    qxtest::TempDir root;
    std::string home = root.file("home");
    std::string user = root.file("user");
    std::shared_ptr<qxservices::SoftwareListenerService> listener =
        std::make_shared<qxservices::SoftwareListenerService>();

    explicit TemplateHost(const std::string& systemXmd = SystemXmd)
        : m_oldHome(corvid::HostPaths::Home()), m_oldUser(corvid::HostPaths::User())
    {
        if (!systemXmd.empty())
            qxtest::WriteFile(home + "/System.xmd", systemXmd);
        ::mkdir(home.c_str(), 0755);
        corvid::HostPaths::Configure(home, user);
        context.registerService(L"QD_软件监听服务", listener, sof::framework::Properties());
        plugin.start(&context);
    }
    ~TemplateHost()
    {
        plugin.stop(&context);
        RemoveUserEntries();
        corvid::HostPaths::Configure(m_oldHome, m_oldUser);
    }
    TemplateHost(const TemplateHost&) = delete;
    TemplateHost& operator=(const TemplateHost&) = delete;

    // Where the user's templates are on disk, and the module's view of that folder.
    std::string Folder() const { return user + "/Template/用户模板/工程模板"; }
    std::wstring HostFolder() const { return tessel::path::FromPosix(home) + L"\\Template\\用户模板\\工程模板\\"; }
    std::string Template(const std::string& name) const { return Folder() + "/" + name; }

    // A template project with these information items.
    void SaveTemplate(const std::string& name, const std::map<std::wstring, std::wstring>& items) const
    {
        VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
        auto* info = project->GetCommonPart()->GetProjectInfo();
        for (const auto& [key, value] : items)
            info->SetInfo(key, value, L"");
        tessel::commkit::CFileToolkit::CreateDirectory(tessel::path::FromPosix(Folder()));
        const bool saved = project->SaveAs(tessel::path::FromPosix(Template(name)));
        project->Release();
        EXPECT_TRUE(saved) << name;
    }

    // Runs the registered loading service, as the host does.
    void Load()
    {
        auto service = tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ILoadNewWizardService>(
            context.getService(L"QD_导入新建向导服务"));
        ASSERT_NE(service, nullptr);
        service->LoadNewWizards();
    }

    // Files left in the user's temporary folder.
    std::vector<std::string> TempFiles() const { return qxtest::FolderNames(user + "/temp"); }

    corvid::BundleContext context;
    CQxBillNewZBTBProjectRCPPlugin plugin;

private:
    std::string m_oldHome;
    std::string m_oldUser;
};

// A substation template as an estimator saves one.
inline std::map<std::wstring, std::wstring> Substation()
{
    return {{L"工程类型", L"招标控制价"}, {L"专业类型", L"变电"}, {L"工程性质", L"新建"},
            {L"项目类型", L"变电站工程"}, {L"电压等级", L"220kV"}, {L"地区类型", L"一般地区"},
            {L"清单规范", L"2017版"}, {L"工程名称", L"某220kV变电站新建工程"}};
}

// Answers the expected message boxes with OK, one step each, and records them as
// "messagebox: title: text". A box more than expected makes the watchdog fire.
class Boxes {
public:
    explicit Boxes(int expected) : m_driver(4000)
    {
        for (int i = 0; i < expected; ++i)
            m_driver.answerMessageBox(rcp::widgets::OK);
    }
    std::vector<std::wstring> seen() const { return m_driver.seen(); }
    bool timedOut() const { return m_driver.timedOut(); }

private:
    corvid::UiDriver m_driver;
};

inline std::wstring Box(const std::wstring& title, const std::wstring& text)
{
    return L"messagebox: " + title + L": " + text;
}

} // namespace usertpl
