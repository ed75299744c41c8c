#pragma once

// Support of the wizard tests: a small installation and user folder, the module
// started in a real bundle context with a recording creation service, the real user
// configuration and file dialog services, and the wizard in the real container.

#include "GuiTest.h"
#include "TestEnv.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "corvid/NewWizards.h"
#include "corvid/WizardDialog.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "qxservices/FileDialogService.h"
#include "services/CUserConfigService.h"
#include "services/ICreateBillProjectService.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "vemo/PasswordCost.h"
#include "vemo/ProjectAuthoring.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "rcp/widgets/Style.h"
#include "wizard/CNewTBWizard.h"
#include "wizard/CSelectPrjTypePage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wizardtest {

inline std::wstring Host(const std::string& posix)
{
    return tessel::path::FromPosix(posix);
}

// Records every request and answers a path; the file is made when asked, as a creation would.
class CRecordingCreateService : public Bill_Rcp::Service_Rcp::ICreateBillProjectService {
public:
    std::vector<std::wstring> requests;
    std::wstring answer;
    bool makeFile = true;

    std::wstring CreateProject(const std::wstring& request) override { return CreateProjectWithProgress(request); }
    std::wstring CreateProjectWithProgress(const std::wstring& request) override
    {
        requests.push_back(request);
        if (makeFile && !answer.empty())
            qxtest::WriteFile(tessel::path::ToPosix(answer), "<Project/>");
        return answer;
    }
};

// An installation (System.xmd, the substation template folder) and a user folder,
// chosen for the host while the object lives.
class Installation {
public:
    qxtest::TempDir root;
    std::string home = root.file("home");
    std::string user = root.file("user");

    Installation()
        : m_oldHome(corvid::HostPaths::Home()), m_oldUser(corvid::HostPaths::User())
    {
        qxtest::WriteFile(home + "/System.xmd",
                          "<System><TemplateExtendNameList><计价变电招标工程>.xmd</计价变电招标工程>"
                          "<计价线路招标工程>.xlq</计价线路招标工程></TemplateExtendNameList></System>");
        WriteTemplate("工程模板配置文件.xml",
                      "<Config><FileName><Option 文件名=\"标准[专业类型][项目类型]工程.xmd\"/></FileName>"
                      "<SetOptionFile><Option 文件名=\"工程属性设置.xml\"/></SetOptionFile>"
                      "<FileOptions><Option 专业类型=\"变电\"/></FileOptions></Config>");
        WriteTemplate("新建工程字段配置.xml",
                      "<Fields><Field name=\"清单规范\" inFinishPage=\"true\"/><Field name=\"电压等级\"/></Fields>");
        for (const char* category : {"工程量清单", "招标控制价", "投标报价"})
            WriteTemplate(std::string("标准[变电][") + category + "]工程.xmd",
                          std::string("<Project ItemTpye=\"0\"><TemplateFile/><Template>"
                                      "<Item 名称=\"工程类别\"><a 值=\"") + category + "\"/><b 值=\"扩建\"/></Item>"
                                      "<Item 名称=\"地区类型\"><a/><b/></Item><Other 名称=\"x\"><a 值=\"y\"/></Other>"
                                      "<Item 名称=\"空\"/></Template></Project>");
        corvid::HostPaths::Configure(home, user);
    }
    ~Installation() { corvid::HostPaths::Configure(m_oldHome, m_oldUser); }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    void WriteTemplate(const std::string& name, const std::string& xml)
    {
        qxtest::WriteFile(home + "/Template/工程模板/变电工程/" + name, xml);
    }
    // Files left in a user folder ("temp", "ShareData").
    std::vector<std::string> Files(const std::string& folder) const
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir((user + "/" + folder).c_str())) {
            while (dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }

private:
    std::string m_oldHome;
    std::string m_oldUser;
};

// A project file of the model, saved where asked.
struct ProjectFields {
    std::wstring projectType = L"工程量清单";
    std::wstring profession = L"变电";
    std::wstring nature;
    std::wstring version;
    std::wstring readOnlyPassword;
    std::wstring projectPassword;
    std::map<std::wstring, std::wstring> items;
};

inline void SaveProject(const std::string& posixPath, const ProjectFields& fields)
{
    using namespace VemoProjectLib;
    vemo::SetPasswordCost(vemo::PasswordCost::Minimal);
    IBillProject* project = BILLAPI_NewBillProject();
    IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
    info->SetInfo(L"工程类型", fields.projectType, L"");
    info->SetInfo(L"专业类型", fields.profession, L"");
    if (!fields.nature.empty())
        info->SetInfo(L"工程性质", fields.nature, L"");
    for (const auto& [key, value] : fields.items)
        info->SetInfo(key, value, L"");
    if (!fields.readOnlyPassword.empty())
        info->SetInfo(ProjectInfoEnumToText(118), BILLAPI_MakePasswordVerifier(fields.readOnlyPassword), L"");
    if (!fields.projectPassword.empty())
        info->SetInfo(ProjectInfoEnumToText(117), BILLAPI_MakePasswordVerifier(fields.projectPassword), L"");
    if (!fields.version.empty()) {
        info->SetInfo(ProjectInfoEnumToText(98), fields.version, L"");
        vemo::SetStampVersionOnSave(project, false);
    }
    tessel::commkit::CFileToolkit::CreateDirectory(
        tessel::commkit::CFileToolkit::GetFileDirectory(tessel::path::FromPosix(posixPath)));
    const bool saved = project->SaveAs(tessel::path::FromPosix(posixPath));
    project->Release();
    EXPECT_TRUE(saved) << posixPath;
}

// The module started in a host whose registry holds the services the wizard uses.
class ModuleHost {
public:
    std::shared_ptr<CRecordingCreateService> creation = std::make_shared<CRecordingCreateService>();
    std::shared_ptr<Bill_Rcp::Service_Rcp::CUserConfigService> config =
        std::make_shared<Bill_Rcp::Service_Rcp::CUserConfigService>();
    // The host's file dialog service; tests queue its answers.
    std::shared_ptr<qxservices::CQxFileDialogService> files = std::make_shared<qxservices::CQxFileDialogService>();

    explicit ModuleHost(bool withUserConfig = true)
    {
        if (withUserConfig)
            context.registerService(L"QD_用户配置服务", config, sof::framework::Properties());
        context.registerService(L"qxfiledialogservicename", files, sof::framework::Properties());
        plugin.start(&context);
        // After the start, so that the double stands in for the module's own creation
        // service; the locator asks for it only when the wizard finishes.
        context.registerService(L"QD_新建清单工程服务", creation, sof::framework::Properties());
    }
    ~ModuleHost()
    {
        plugin.stop(&context);
    }
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    corvid::BundleContext context;
    CQxBillNewZBTBProjectRCPPlugin plugin;
};

// Stands in for the key information and finish pages.
class PlainPage : public rcp::wizard::WizardPage {
public:
    explicit PlainPage(const wchar_t* name) : WizardPage(name, name, rcp::WorkbenchPlugin::getImageDescriptor(L"")) {}
    void createControl(rcp::widgets::Composite* parent) override
    {
        setControl(std::make_shared<rcp::widgets::Composite>(parent, rcp::widgets::NONE));
    }
};

enum class Variant { Combined, Tender, Bid };

// The wizard with a type page and two plain pages, and the host's values in its settings.
struct WizardUnderTest {
    std::shared_ptr<CNewTBWizard> wizard = std::make_shared<CNewTBWizard>();
    std::shared_ptr<CSelectPrjTypePage> typePage;
    std::shared_ptr<PlainPage> keyPage = std::make_shared<PlainPage>(L"key");
    std::shared_ptr<PlainPage> finishPage = std::make_shared<PlainPage>(L"finish");

    explicit WizardUnderTest(Variant variant = Variant::Combined, const std::wstring& folder = L"\\data\\proj\\")
    {
        if (variant == Variant::Combined)
            typePage = std::make_shared<CSelectPrjTypePage>();
        else if (variant == Variant::Tender)
            typePage = std::make_shared<CSelectPrjTypePageNB>();
        else
            typePage = std::make_shared<CSelectPrjTypePageTB>();
        wizard->addPage(typePage);
        wizard->addPage(keyPage);
        wizard->addPage(finishPage);
        auto settings = wizard->getDialogSettings();
        settings->put(L"插件名称", L"变电");
        settings->put(L"TemplatePath", L"变电工程\\");
        settings->put(L"extension", L"xmd");
        corvid::PutNewProjectValues(*settings, {L"station", folder, false});
    }
    rcp::wizard::DialogSettings& settings() { return *wizard->getDialogSettings(); }
};

// A control of the page by its template id.
inline QWidget* PageControl(CSelectPrjTypePage& page, int id)
{
    QWidget* root = qxtest::WidgetOf(page.getControl());
    if (!root)
        return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property("qx.id").toInt() == id)
            return w;
    return nullptr;
}

// The checked radio of the page, 0 when none.
inline int CheckedRadio(CSelectPrjTypePage& page)
{
    int checked = 0;
    for (int id : {1020, 1021, 1022, 1023, 1024})
        if (auto* radio = qobject_cast<QAbstractButton*>(PageControl(page, id)); radio && radio->isChecked())
            checked = checked ? -1 : id;
    return checked;
}

inline void Click(CSelectPrjTypePage& page, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(PageControl(page, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

inline std::wstring EditText(CSelectPrjTypePage& page)
{
    auto* edit = qobject_cast<QLineEdit*>(PageControl(page, 1025));
    return edit ? edit->text().toStdWString() : L"<none>";
}

inline bool ImportSetShown(CSelectPrjTypePage& page)
{
    QWidget* group = PageControl(page, 1028);
    return group && !group->isHidden();
}

} // namespace wizardtest
