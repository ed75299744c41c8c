// The attributes of a new project, written into its working copy: creation date, name,
// values of the creation settings and of the template's project property file,
// altitude coefficients, budget type, style and price-adjustment defaults.

#include "create/CCreateBillProject.h"

#include "common/ModuleSupport.h"
#include "create/CreationSupport.h"
#include "rcp/dialogs/ModuleDialog.h"
#include "templates/SubstitutePlaceholders.h"
#include "tessel/FileToolkit.h"
#include "tessel/LibToolkit.h"
#include "tessel/Log.h"
#include "tessel/StringToolkit.h"
#include "tessel/Xml.h"
#include "vemo/common/ConfigToolkit.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"
#include "vemo/toolkit/PrjInfoToolkit.h"
#include "vemo/toolkit/ReportToolkit.h"

#include <cwchar>
#include <cwctype>

namespace {

using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;
using tessel::commkit::CBLog;
using tessel::commkit::CFileToolkit;
using tessel::commkit::CStringToolkit;
using VemoProjectLib::ProjectInfoEnumToText;

const std::wstring OpenFailed = L"打开清单工程失败。";
const std::wstring SaveFailed = L"保存清单工程属性信息失败！";

// Abandons the step after the project is open; the step's guard turns it into SaveFailed.
struct StepAbandoned {};

[[noreturn]] void Abandon()
{
    throw StepAbandoned{};
}

void RemoveBrackets(std::wstring& text)
{
    std::erase(text, L'[');
    std::erase(text, L']');
}

// "调差系数文件配置.xmd" of the installation: the rate files and the locations by region class.
std::wstring AdjustmentConfiguration()
{
    return CConfigToolkit::GetSystemDirectory() + L"Template\\工程方案模板\\费率配置\\调差系数文件配置.xmd";
}

std::wstring WithoutBlanks(const std::wstring& text)
{
    std::wstring kept;
    for (wchar_t c : text)
        if (c != L' ' && c != L'\t')
            kept += c;
    return kept;
}

// The text after the last comma, or the whole text without one.
std::wstring LastCommaField(const std::wstring& value)
{
    return CStringToolkit::ReadWord(value, CStringToolkit::CountWord(value, L","), L",");
}

void ApplyOptionItems(const CXmlElement& root, VemoProjectLib::IBillProjectInfo* info,
                      const rcp::wizard::DialogSettings& settings)
{
    for (const CXmlElement& item : root.GetChildElements(L"BillOptionItem")) {
        const std::wstring key = item.GetAttribute(L"ProName");
        CXmlElement source = item;
        if (item.GetChildElementCount() > 0) {
            std::wstring variable = item.GetAttribute(L"Variable");
            // A refused value leaves the text as it is, which then names no child.
            (void)SubstitutePlaceholders(variable, settings, true);
            RemoveBrackets(variable);
            if (CXmlElement child = item.GetChildElement(variable))
                source = child;
        }
        const std::wstring valueName = source.GetAttribute(L"ValueName");
        const std::wstring value = source.GetAttribute(L"Value");
        if (!valueName.empty())
            info->SetInfo(key, settings.get(valueName), L"");
        else if (!value.empty())
            info->SetInfo(key, value, L"");
    }
}

} // namespace

bool CCreateBillProject::ApplyProjectProperties(const std::wstring& workingCopy, std::wstring& error)
{
    DeriveRegionClass();
    const rcp::wizard::DialogSettings& settings = *m_settings;
    common::ProjectHandle project = common::OpenProject(&VemoProjectLib::IBillProject::Open, workingCopy, 1);
    if (!project) {
        error = OpenFailed;
        return false;
    }

    try {
        const std::wstring altitude = settings.get(L"海拔高度");
        if (!altitude.empty()) {
            CServiceLocator* locator = common::Locator();
            if (auto service = locator ? locator->GetLoadSystemConfigService() : nullptr) {
                std::wstring labour;
                std::wstring machinery;
                // An altitude the configuration does not know keeps the template's values.
                if (service->GetAltitudeCoefficients(altitude, labour, machinery)) {
                    m_settings->put(L"人工海拔调整系数", labour);
                    m_settings->put(L"机械海拔调整系数", machinery);
                }
            }
        }

        VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
        info->SetInfo(ProjectInfoEnumToText(VemoProjectLib::kInfoCreationDate),
                      common::FormatDate(tessel::commkit::CLibToolkit::GetLocalDate()), L"");
        info->SetInfo(L"工程名称", CFileToolkit::GetFileBaseName(settings.get(L"工程文件路径")), L"");
        info->SetInfo(L"插件名称", settings.get(L"插件名称"), L"");
        info->SetInfo(L"云端同步", settings.get(L"云端同步"), L"");
        info->SetBillProjectStyle(VemoProjectLib::TextTobpBillPrjStyleEnum(settings.get(L"工程类别"), 0));
        for (int item : {VemoProjectLib::kInfoOwnerMaterialInUnitPrice, VemoProjectLib::kInfoOwnerMaterialTaxed}) {
            const std::wstring& key = ProjectInfoEnumToText(item);
            const std::wstring value = settings.get(key);
            if (!value.empty())
                info->SetInfo(key, value, L"");
        }

        std::wstring propertyFile = settings.get(L"模板路径") + settings.get(L"设置工程属性文件名称");
        std::wstring refusedKey;
        const bool named = SubstitutePlaceholders(propertyFile, settings, false, &refusedKey);
        if (!named)
            CBLog::WriteLog(0, propertyFile + L"：“" + refusedKey + L"”的值含有“\\”、“:”或控制字符，不能用于文件名");
        if (!named || !CFileToolkit::FileExist(propertyFile)) {
            CBLog::WriteLog(0, propertyFile + L"文件不存在！");
            rcp::dialogs::SystemMessageBox(L"加载工程属性配置文件失败！", L"加载失败",
                                           rcp::dialogs::MB_OK | rcp::dialogs::MB_ICONWARNING);
            Abandon();
        }
        m_settings->put(L"工程属性文件", propertyFile);
        CXmlDocument properties;
        if (properties.LoadFile(propertyFile, 0))
            ApplyOptionItems(properties.GetElementRoot(), info, settings);
        else
            CBLog::WriteLog(0, propertyFile + L"：" + properties.GetLastError());

        BudgetTypeWord(info);
        const std::wstring budgetType = settings.get(L"预算类型");
        if (!budgetType.empty())
            info->SetProjectType(VemoProjectLib::TextTobpProjectType(budgetType, 0));
        if (info->GetBillProjectStyle() == VemoProjectLib::kStyleOverheadLine) {
            const int voltage = info->GetVoltageLevel();
            if (voltage < VemoProjectLib::kVoltageFirstDirectCurrent || voltage > VemoProjectLib::kVoltageLastDirectCurrent)
                info->SetInfo(L"设置线材工地运输计算方式", L"按实际用量计算", L"");
        }
        info->SetInfo(ProjectInfoEnumToText(VemoProjectLib::kInfoSpecialRegion), L"常规地区", L"");
        ApplyAdjustmentDefaults(info);

        if (!CReportToolkit::SaveReportFormatFile(project.get()) || !CPrjInfoToolkit::SaveCalcConfigFile(project.get()) ||
            !CPrjInfoToolkit::SaveThumbNailConfigFile(project.get(), m_settings.get()))
            Abandon();
        info->SetInfo(ProjectInfoEnumToText(VemoProjectLib::kInfoContingencyRate), CPrjInfoToolkit::GetJbybfRateDefaultVal(project.get(), L""), L"");
        const std::wstring& regionKey = ProjectInfoEnumToText(VemoProjectLib::kInfoLocation);
        info->SetInfo(L"调差系数设置默认" + regionKey, info->GetInfo(regionKey, L"") + L" 地区", L"");

        if (!project->Save()) {
            CBLog::WriteLog(0, workingCopy + L"：" + project->GetLastError());
            Abandon();
        }
    } catch (...) {
        error = SaveFailed;
        return false;
    }
    return true;
}

void CCreateBillProject::BudgetTypeWord(VemoProjectLib::IBillProjectInfo* info) const
{
    static const wchar_t* const Words[] = {L"概算", L"预算", L"估算", L"结算"};
    const std::wstring budgetType = m_settings->get(L"预算类型");
    for (int type = 3; type <= 6; ++type) {
        if (budgetType == VemoProjectLib::bpProjectTypeToText(type)) {
            info->SetInfo(ProjectInfoEnumToText(VemoProjectLib::kInfoBudgetWord), Words[type - 3], L"");
            return;
        }
    }
}

void CCreateBillProject::ApplyAdjustmentDefaults(VemoProjectLib::IBillProjectInfo* info)
{
    const std::wstring path = AdjustmentConfiguration();
    CXmlDocument document;
    if (!CFileToolkit::FileExist(path) || !document.LoadFile(path, 1))
        return;
    const std::wstring profession = VemoProjectLib::bpBillSpeTypeEnumToText(info->GetProfession());
    const std::wstring& adjustmentFileKey = ProjectInfoEnumToText(VemoProjectLib::kInfoAdjustmentFile);
    const std::wstring& priceDifferenceFileKey = ProjectInfoEnumToText(VemoProjectLib::kInfoPriceDifferenceFile);
    for (const CXmlElement& entry : document.GetElementRoot().GetChildElements()) {
        const std::wstring code = entry.GetAttribute(L"Code");
        if (code == adjustmentFileKey) {
            for (const CXmlElement& choice : entry.GetChildElements()) {
                const std::wstring condition = choice.GetAttribute(L"Condition");
                if (condition.empty() || condition.find(profession) != std::wstring::npos) {
                    info->SetInfo(adjustmentFileKey, LastCommaField(choice.GetAttribute(L"Value")), L"");
                    break;
                }
            }
        } else if (code == priceDifferenceFileKey && entry.GetChildElementCount() == 1) {
            info->SetInfo(priceDifferenceFileKey, LastCommaField(entry.GetChildElementAt(0).GetAttribute(L"Value")), L"");
        }
    }
}

void CCreateBillProject::DeriveRegionClass()
{
    const std::wstring location = m_settings->get(L"工程所在地");
    if (location.empty() || !m_settings->get(L"地区类型").empty())
        return;
    const std::wstring path = AdjustmentConfiguration();
    CXmlDocument document;
    if (!CFileToolkit::FileExist(path) || !document.LoadFile(path, 1))
        return;
    const std::wstring regionKey = L"地区类型=";
    for (const CXmlElement& entry : document.GetElementRoot().GetChildElements()) {
        if (entry.GetAttribute(L"Code") != L"工程所在地")
            continue;
        for (const CXmlElement& region : entry.GetChildElements()) {
            const std::wstring condition = WithoutBlanks(region.GetAttribute(L"Condition"));
            if (condition.compare(0, regionKey.size(), regionKey) != 0)
                continue;
            const std::wstring locations = region.GetAttribute(L"Value");
            const int count = CStringToolkit::CountWord(locations, L",");
            for (int i = 1; i <= count; ++i)
                if (WithoutBlanks(CStringToolkit::ReadWord(locations, i, L",")) == location) {
                    const std::wstring regionClass = condition.substr(regionKey.size());
                    m_settings->put(L"地区类型", regionClass);
                    CBLog::WriteLog(0, L"工程所在地“" + location + L"”属" + regionClass + L"，按" + regionClass + L"取费率");
                    return;
                }
        }
    }
}

void CCreateBillProject::ApplyCoefficientItems(const std::wstring& propertyFile, VemoProjectLib::IBillProject* project,
                                               const rcp::wizard::DialogSettings& settings)
{
    CXmlDocument document;
    if (!document.LoadFile(propertyFile, 0))
        return;
    for (const CXmlElement& item : document.GetElementRoot().GetChildElements(L"TcXsItem")) {
        const std::wstring valueName = item.GetAttribute(L"ValueName");
        const std::wstring value = settings.get(valueName);
        if (!creation::StartsWithNumber(value)) {
            CBLog::WriteLog(0, propertyFile + L"：系数“" + item.GetAttribute(L"ProName") + L"”的设置“" + valueName +
                                   L"”没有数值，保留模板中的系数");
            continue;
        }
        VemoProjectLib::BILLAPI_SetResTcXs(VemoProjectLib::TextToProjectInfoEnum(item.GetAttribute(L"ProName"), 0),
                                           project, settings.getDouble(valueName));
    }
}
