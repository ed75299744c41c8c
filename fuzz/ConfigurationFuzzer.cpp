// The configuration files a creation reads and the user's configuration, each fed the
// input in turn, in a scratch installation (home/Template/工程模板/变电工程/):
//   1. as "工程模板配置文件.xml" (CCreateBillProject::ResolveTemplate);
//   2. as the template project that the product's configuration names (the same reader:
//      its "TemplateFile" items and "Template" lists);
//   3. as "导入工程量清单属性配置.xml", against a bill of quantities (ImportBoqOptions);
//   4. as the property file (ApplyProjectProperties on a working copy, then its
//      "TcXsItem" coefficients, ApplyCoefficientItems);
//   5. as "System.xmd" (the user template extension, CLoadNewWizardService);
//   6. as the user configuration (ReadUserConfig, WriteUserConfig).
// Properties:
//   - of a template project every "TemplateFile" item is a setting and every "Template"
//     item a list of its children's values, the last item of a name winning;
//   - an accepted import attribute file puts the bill's value of every "OptionName" of its
//     elements into the settings (an empty one keeps the request's), and the bill's base
//     name under item 110;
//   - a refusal says why (a documented message), and no working copy is left;
//   - a user configuration that is read writes back to a file that reads the same; one
//     that is refused is left as it was by the reader, and a session that starts with it
//     sets it aside whole as "userconfig.damaged.xml" and starts from the defaults.

#include "FuzzSupport.h"

#include "corvid/HostPaths.h"
#include "create/CCreateBillProject.h"
#include "qxservices/UserConfigFile.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"
#include "usertemplates/CLoadNewWizardService.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfo.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tessel::access::CXmlDocument;

struct Installation {
    std::string home = qxfuzz::Scratch() + "/home";
    std::string user = qxfuzz::Scratch() + "/user";
    std::string folder = home + "/Template/工程模板/变电工程";
    std::string bill = qxfuzz::Scratch() + "/清单.xmd";
    std::string productConfiguration;

    Installation()
    {
        fs::create_directories(folder);
        fs::create_directories(user + "/temp");
        corvid::HostPaths::Configure(home, user);
        const std::string product = std::string(QX_FUZZ_SOURCE_DIR) + "/product";
        if (!qxfuzz::ReadFile(product + "/Template/工程模板/标准工程/变电工程/工程模板配置文件.xml", productConfiguration))
            qxfuzz::Finding("set-up", "cannot read the product's template configuration");
        VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
        project->GetCommonPart()->GetProjectInfo()->SetInfo(L"工程性质", L"新建", L"");
        project->GetCommonPart()->GetProjectInfo()->SetInfo(L"电压等级", L"220kV", L"");
        if (!project->SaveAs(tessel::path::FromPosix(bill)))
            qxfuzz::Finding("set-up", "cannot save the bill of quantities");
        project->Release();
    }
    void Put(const std::string& name, const std::string& bytes) const
    {
        if (!qxfuzz::WriteFile(folder + "/" + name, bytes))
            qxfuzz::Finding("set-up", "cannot write " + name);
    }
};

const Installation& Install()
{
    static const Installation installation;
    return installation;
}

// A creation whose settings point at the scratch installation's template folder, as
// far as the template is resolved (and, with folders, ready for its working copies).
struct Creation {
    CCreateBillProject creation;
    explicit Creation(bool folders = true)
    {
        creation.ReadRequest(L"<NewProjectInfo><Item 名称=\"TemplatePath\" 值=\"变电工程\\\"/>"
                             L"<Item 名称=\"新建工程阶段\" 值=\"工程量清单导招标\"/>"
                             L"<Item 名称=\"工程文件路径\" 值=\"" +
                             tessel::path::FromPosix(qxfuzz::Scratch() + "/新工程.xmd") + L"\"/></NewProjectInfo>");
        creation.ResolveTemplate();
        if (folders)
            creation.PrepareFolders();
    }
    rcp::wizard::DialogSettings& settings() { return *creation.GetSettings(); }
};

void NoWorkingCopyLeft(const char* step)
{
    for (const auto& entry : fs::directory_iterator(Install().user + "/temp"))
        qxfuzz::Finding("no working copy is left", std::string(step) + " left " + entry.path().filename().string());
}

void TemplateProject(const std::string& bytes)
{
    Install().Put("工程模板配置文件.xml", bytes);
    { Creation asConfiguration(false); }
    Install().Put("工程模板配置文件.xml", Install().productConfiguration);
    Install().Put("标准[变电][招标控制价]工程.xmd", bytes);
    Creation creation(false);
    CXmlDocument document;
    if (!document.LoadFile(tessel::path::FromPosix(Install().folder + "/标准[变电][招标控制价]工程.xmd"), 1))
        return;
    const auto root = document.GetElementRoot();
    std::map<std::wstring, std::wstring> items;
    for (const auto& item : root.GetChildElement(L"TemplateFile").GetChildElements(L"Item"))
        items[item.GetAttribute(L"名称")] = item.GetAttribute(L"值");
    std::map<std::wstring, std::vector<std::wstring>> lists;
    for (const auto& item : root.GetChildElement(L"Template").GetChildElements(L"Item")) {
        std::vector<std::wstring> values;
        for (const auto& child : item.GetChildElements())
            values.push_back(child.GetAttribute(L"值"));
        lists[item.GetAttribute(L"名称")] = values;
    }
    for (const auto& [key, value] : items)
        if (creation.settings().get(key) != value)
            qxfuzz::Finding("every TemplateFile item of the template project is a setting",
                            qxfuzz::Around(tessel::text::ToUtf8(key), 0));
    for (const auto& [key, values] : lists)
        if (creation.settings().getArray(key) != values)
            qxfuzz::Finding("every Template item of the template project is a list of its values",
                            qxfuzz::Around(tessel::text::ToUtf8(key), 0));
}

void CheckImportAttributes(Creation& creation)
{
    std::wstring error;
    const bool read = creation.creation.ImportBoqOptions(tessel::path::FromPosix(Install().bill), error);
    if (!read) {
        // The refusal names the file and why on a line of its own.
        if (error.rfind(L"加载工程量清单工程属性配置失败。\n", 0) != 0 && error != L"打开清单工程失败。")
            qxfuzz::Finding("a refused import attribute file says why", qxfuzz::Around(tessel::text::ToUtf8(error), 0));
        return;
    }
    CXmlDocument document;
    if (!document.LoadFile(tessel::path::FromPosix(Install().folder + "/导入工程量清单属性配置.xml"), 0))
        qxfuzz::Finding("an accepted import attribute file loads", "it does not load again");
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    if (!project->Open(tessel::path::FromPosix(Install().bill), L"", 0))
        qxfuzz::Finding("set-up", "the bill does not open");
    VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
    for (const auto& option : document.GetElementRoot().GetChildElements()) {
        const std::wstring key = option.GetAttribute(L"OptionName");
        const std::wstring value = info->GetInfo(key, L"");
        if (!value.empty() && key != VemoProjectLib::ProjectInfoEnumToText(110) && creation.settings().get(key) != value)
            qxfuzz::Finding("every OptionName of the import attribute file takes the bill's value",
                            qxfuzz::Around(tessel::text::ToUtf8(key), 0));
    }
    project->Close();
    project->Release();
    if (creation.settings().get(VemoProjectLib::ProjectInfoEnumToText(110)) != L"清单")
        qxfuzz::Finding("the bill's base name is item 110", "it is not");
}

void ImportAttributes(const std::string& bytes)
{
    Install().Put("导入工程量清单属性配置.xml", bytes);
    {
        // The creation keeps its copy of the bill open for the conversion until it ends.
        Creation creation;
        CheckImportAttributes(creation);
    }
    NoWorkingCopyLeft("ImportBoqOptions");
}

void PropertyFile(const std::string& bytes)
{
    Install().Put("属性.xml", bytes);
    Creation creation;
    creation.settings().put(L"设置工程属性文件名称", L"属性.xml");
    const std::string workingCopy = Install().user + "/temp/A0000000-0000-4000-8000-000000000000.trpt";
    std::error_code ec;
    fs::copy_file(Install().bill, workingCopy, fs::copy_options::overwrite_existing, ec);
    std::wstring error;
    if (!creation.creation.ApplyProjectProperties(tessel::path::FromPosix(workingCopy), error) &&
        error != L"保存清单工程属性信息失败！" && error != L"打开清单工程失败。")
        qxfuzz::Finding("a refused property file says why", qxfuzz::Around(tessel::text::ToUtf8(error), 0));
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    creation.settings().put(L"人工调差系数", L"1.05");
    CCreateBillProject::ApplyCoefficientItems(tessel::path::FromPosix(Install().folder + "/属性.xml"), project,
                                              creation.settings());
    project->Release();
    fs::remove(workingCopy, ec);
}

void SystemFile(const std::string& bytes)
{
    if (!qxfuzz::WriteFile(Install().home + "/System.xmd", bytes))
        qxfuzz::Finding("set-up", "cannot write System.xmd");
    (void)CLoadNewWizardService::GetUserTemplateExtension();
}

void UserConfiguration(const std::string& bytes)
{
    const std::string folder = Install().user + "/config";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const std::string file = folder + "/userconfig.xml";
    if (!qxfuzz::WriteFile(file, bytes))
        qxfuzz::Finding("set-up", "cannot write the user configuration");
    qxservices::UserConfigData data;
    std::wstring error;
    if (!qxservices::ReadUserConfig(file, data, error)) {
        if (error.empty())
            qxfuzz::Finding("a refused user configuration says why", "empty reason");
        std::string now;
        if (!qxfuzz::ReadFile(file, now) || now != bytes)
            qxfuzz::Finding("a refused user configuration is left as it was", "it changed");
        // A session that starts with it sets it aside whole, under one name, and goes on.
        qxservices::UserConfigData defaults;
        const qxservices::UserConfigStart start = qxservices::OpenUserConfig(file, defaults);
        std::string aside;
        if (start.state != qxservices::UserConfigStart::State::SetAside || !start.writable ||
            !qxfuzz::ReadFile(folder + "/userconfig.damaged.xml", aside) || aside != bytes || fs::exists(file))
            qxfuzz::Finding("a damaged user configuration is set aside whole", tessel::text::ToUtf8(start.message));
        if (!(defaults == qxservices::UserConfigData()) || start.message.empty())
            qxfuzz::Finding("a session with a damaged configuration starts from the defaults and says so",
                            tessel::text::ToUtf8(start.message));
        return;
    }
    if (!qxservices::WriteUserConfig(file, data, error))
        qxfuzz::Finding("a user configuration that was read can be written", tessel::text::ToUtf8(error));
    qxservices::UserConfigData again;
    if (!qxservices::ReadUserConfig(file, again, error) || !(again == data))
        qxfuzz::Finding("a written user configuration reads back the same", tessel::text::ToUtf8(error));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TemplateProject(bytes);
    ImportAttributes(bytes);
    PropertyFile(bytes);
    SystemFile(bytes);
    UserConfiguration(bytes);
    return 0;
}
