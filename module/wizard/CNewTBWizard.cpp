#include "wizard/CNewTBWizard.h"

#include "common/HostFolders.h"
#include "common/Keys.h"
#include "common/ModuleSupport.h"
#include "rcp/widgets/WindowStyle.h"
#include "tessel/FileToolkit.h"
#include "tessel/Xml.h"

using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

namespace {

const wchar_t* const TemplateConfigFile = L"工程模板配置文件.xml";
const wchar_t* const FieldConfigFile = L"新建工程字段配置.xml";

// The attribute of the first "Option" of the first element of that name; null
// elements answer "", so a file lacking one leaves its key unset.
bool OptionAttribute(const CXmlElement& root, const wchar_t* element, const wchar_t* attribute,
                     std::wstring& value)
{
    CXmlElement option = root.GetChildElement(element).GetChildElement(L"Option");
    if (option.IsNull())
        return false;
    value = option.GetAttribute(attribute);
    return true;
}

} // namespace

CNewTBWizard::CNewTBWizard() = default;
CNewTBWizard::~CNewTBWizard() = default;

std::wstring CNewTBWizard::TemplateFolder()
{
    auto settings = getDialogSettings();
    if (!settings)
        return {};
    const std::wstring pluginName = settings->get(L"插件名称");
    const std::wstring templatePath = settings->get(L"TemplatePath");
    settings->put(L"插件名称", pluginName);
    const std::wstring pluginFolder = GetPluginTemplateFolder(pluginName);
    settings->put(L"插件路径", pluginFolder);
    return pluginFolder + L"工程模板\\" + templatePath;
}

std::wstring CNewTBWizard::FieldConfigurationPath(const rcp::wizard::DialogSettings& settings)
{
    return GetPluginTemplateFolder(settings.get(L"插件名称")) + L"工程模板\\" + settings.get(L"TemplatePath") +
           FieldConfigFile;
}

void CNewTBWizard::PrepareSettings()
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    const std::wstring folder = TemplateFolder();
    settings->put(L"模板路径", folder);

    CXmlDocument config;
    if (config.LoadFile(folder + TemplateConfigFile)) {
        const CXmlElement root = config.GetElementRoot();
        std::wstring value;
        if (OptionAttribute(root, L"FileName", L"文件名", value))
            settings->put(L"模板名称", value);
        if (OptionAttribute(root, L"SetOptionFile", L"文件名", value))
            settings->put(L"设置工程属性文件名称", value);
        if (OptionAttribute(root, L"FileOptions", L"专业类型", value))
            settings->put(L"专业类型", value);
    }

    settings->put(L"工程文件路径",
                  settings->get(L"ProPath") + settings->get(L"ProName") + L"." + settings->get(L"extension"));
    settings->put(L"用户工程目录", GetUserProjectFolder());
}

void CNewTBWizard::createPageControls(rcp::widgets::Composite* pageContainer)
{
    PrepareSettings();
    Wizard::createPageControls(pageContainer);
    if (auto shell = getShell())
        shell->setWindowStyle(shell->getWindowStyle() & ~rcp::widgets::WS_THICKFRAME);
}

bool CNewTBWizard::IsCurrentPage(bool first) const
{
    auto* container = getContainer();
    const auto pages = getPages();
    if (!container || pages.empty())
        return false;
    return container->getCurrentPage() == (first ? pages.front() : pages.back()).get();
}

bool CNewTBWizard::canFinish()
{
    return IsCurrentPage(false);
}

bool CNewTBWizard::needsFinishButton()
{
    return IsCurrentPage(false);
}

bool CNewTBWizard::setButtonVisiable()
{
    return !IsCurrentPage(true);
}

bool CNewTBWizard::setWizardSize(rcp::widgets::Size& size)
{
    size.width = 523;
    size.height = 350;
    return false;
}

bool CNewTBWizard::performCancel()
{
    return true;
}

std::wstring CNewTBWizard::BuildProjectInfoList()
{
    auto settings = getDialogSettings();
    if (!settings)
        return {};
    CXmlDocument request;
    CXmlElement root = request.CreateRoot(L"NewProjectInfo");
    CXmlDocument fields;
    if (fields.LoadFile(FieldConfigurationPath(*settings))) {
        for (const CXmlElement& field : fields.GetElementRoot().GetChildElements()) {
            const std::wstring key = field.GetAttribute(L"name");
            CXmlElement item = root.AppendChild(L"Item");
            item.SetAttribute(L"名称", key);
            item.SetAttribute(L"值", settings->get(key));
        }
    }
    return request.SaveToString();
}

bool CNewTBWizard::finishWizard()
{
    if (auto shell = getShell())
        shell->hide();
    const std::wstring request = BuildProjectInfoList();

    CServiceLocator* locator = common::Locator();
    auto service = locator ? locator->GetCreateBillProjectService() : nullptr;
    // Without the creation service nothing can be created: the host shows the wizard again.
    if (!service)
        return false;
    const std::wstring path = service->CreateProjectWithProgress(request);
    const bool created = !path.empty() && tessel::commkit::CFileToolkit::FileExist(path);
    if (!created)
        return false;

    auto settings = getDialogSettings();
    auto config = locator->GetUserConfigService();
    if (settings && config) {
        for (const std::wstring* key : {&keys::ImportBoqForTenderPath, &keys::ImportBoqForBidPath}) {
            const std::wstring value = settings->get(*key);
            const std::size_t slash = value.rfind(L'\\');
            if (slash != std::wstring::npos)
                config->Set(*key, value.substr(0, slash + 1));
        }
    }
    return true;
}
