// The creation pipeline: request, template resolution, folders, and the project file
// built from a working copy of the template project.

#include "create/CCreateBillProject.h"

#include "common/HostFolders.h"
#include "common/ModuleSupport.h"
#include "create/AddBidderItems.h"
#include "create/ApplyLineFeatures.h"
#include "create/CTBUpdateDZBSProject.h"
#include "create/CreationSupport.h"
#include "create/ImportFileCheck.h"
#include "create/UpdateCoefficients.h"
#include "templates/CBuildTemplateDataRunner.h"
#include "templates/CreateBuildTemplateDataList.h"
#include "templates/CreationRoot.h"
#include "tessel/Exception.h"
#include "tessel/FileToolkit.h"
#include "tessel/Log.h"
#include "tessel/Xml.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"

#include <algorithm>
#include <vector>

namespace {

using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;
using tessel::commkit::CBLog;
using tessel::commkit::CFileToolkit;

const std::wstring TemplateMissing = L"工程模板不存在！";
const std::wstring WorkingCopyFailed = L"拷贝工程模板临时文件发生错误！";
const std::wstring TargetFailed =
    L"无法覆盖，该工程可能正在被另一人或程序使用，请关闭任何可能使用该文件的程序，重新试一次；";
const std::wstring OpenFailed = L"打开清单工程失败！";
const std::wstring UpdateFailed = L"更新工程模板发生异常，更新失败。";
const std::wstring SaveFailed = L"保存清单工程失败！";
const std::wstring ReadFailed = L"读取模板或配置文件时发生错误，未新建工程。";

bool IsImportStage(const std::wstring& stage)
{
    return stage == L"工程量清单导投标" || stage == L"工程量清单导招标";
}

// The warning of a project created without some of its template files.
std::wstring MissingTemplatesMessage(const std::vector<std::wstring>& files)
{
    constexpr std::size_t Shown = 10;
    std::wstring text = L"工程已新建，但以下模板文件不存在，工程中缺少它们的内容：";
    // Each file as the system writes paths.
    for (std::size_t i = 0; i < files.size() && i < Shown; ++i)
        text += L"\n" + CFileToolkit::GetDisplayPath(files[i]);
    if (files.size() > Shown)
        text += L"\n……（共 " + std::to_wstring(files.size()) + L" 个）";
    return text;
}

std::wstring FirstOptionAttribute(const CXmlElement& root, const std::wstring& element, const std::wstring& attribute)
{
    return root.GetChildElement(element).GetChildElement(L"Option").GetAttribute(attribute);
}

} // namespace

std::wstring CCreateBillProject::RunCreation(std::wstring& result, const std::wstring& request)
{
    result.clear();
    // Read errors of an earlier creation on this thread are not this one's.
    (void)CFileToolkit::TakeReadError();
    m_settings->put(L"应用程序根目录", GetSystemFolder());
    ReadRequest(request);
    ResolveTemplate();
    PrepareFolders();
    if (BuildProjectFile())
        result = m_settings->get(L"新建工程路径");
    return result;
}

void CCreateBillProject::ReadRequest(const std::wstring& request)
{
    CXmlDocument document;
    if (!document.LoadString(request))
        return;
    CXmlElement root = document.GetElementRoot();
    if (root.GetElementName() != L"NewProjectInfo")
        return;
    for (const CXmlElement& item : root.GetChildElements(L"Item"))
        m_settings->put(item.GetAttribute(L"名称"), item.GetAttribute(L"值"));
    if (m_settings->get(L"组价方式").empty())
        m_settings->put(L"组价方式", m_settings->get(L"清单规范") == L"2017版" ? L"全费用综合单价" : L"综合单价");
}

void CCreateBillProject::ResolveTemplate()
{
    const std::wstring pluginName = m_settings->get(L"插件名称");
    const std::wstring subFolder = m_settings->get(L"TemplatePath");
    m_settings->put(L"模板路径", GetPluginTemplateFolder(pluginName) + L"工程模板\\" + subFolder);

    CXmlDocument configuration;
    if (configuration.LoadFile(m_settings->get(L"模板路径") + L"工程模板配置文件.xml", 0)) {
        CXmlElement root = configuration.GetElementRoot();
        m_settings->put(L"模板名称", FirstOptionAttribute(root, L"FileName", L"文件名"));
        m_settings->put(L"设置工程属性文件名称", FirstOptionAttribute(root, L"SetOptionFile", L"文件名"));
        m_settings->put(L"专业类型", FirstOptionAttribute(root, L"FileOptions", L"专业类型"));
    }

    const std::wstring path = m_settings->get(L"模板路径") + m_settings->get(L"模板名称");
    const std::wstring profession = m_settings->get(L"专业类型");
    const std::wstring projectType = StageToProjectType();
    for (const std::wstring& value : {profession, projectType}) {
        if (common::LeavesFolder(value)) {
            CBLog::WriteLog(0, path + L"：“" + value + L"”含有“\\”、“/”、“:”或控制字符，不能用于模板文件名");
            return;
        }
    }
    std::wstring name = CFileToolkit::GetFileLogicName(path);
    common::ReplaceAll(name, L"[专业类型]", L"[" + profession + L"]");
    common::ReplaceAll(name, L"[项目类型]", L"[" + projectType + L"]");

    CXmlDocument project;
    if (!project.LoadFile(CFileToolkit::GetFileDirectory(path) + name, 1))
        return;
    CXmlElement root = project.GetElementRoot();
    const std::wstring itemType = root.GetAttribute(L"ItemTpye");
    m_settings->put(L"工程类型", itemType);
    m_settings->put(L"项目类型", itemType);
    for (const CXmlElement& item : root.GetChildElement(L"TemplateFile").GetChildElements(L"Item"))
        m_settings->put(item.GetAttribute(L"名称"), item.GetAttribute(L"值"));
    for (const CXmlElement& item : root.GetChildElement(L"Template").GetChildElements(L"Item")) {
        std::vector<std::wstring> values;
        for (const CXmlElement& child : item.GetChildElements())
            values.push_back(child.GetAttribute(L"值"));
        m_settings->put(item.GetAttribute(L"名称"), values);
    }
}

std::wstring CCreateBillProject::StageToProjectType() const
{
    const std::wstring stage = m_settings->get(L"新建工程阶段");
    if (stage == L"工程量清单导招标")
        return L"招标控制价";
    if (stage == L"工程量清单导投标")
        return L"投标报价";
    if (stage.empty() || stage == L"建安预算" || stage == L"工程量清单导建安" || stage == L"全口径预算")
        return L"施工图预算";
    return stage;
}

void CCreateBillProject::PrepareFolders()
{
    const std::wstring root = GetCreationRoot(*m_settings);
    // Working copies go to the user's temporary folder: the installation, where the
    // creation root lies, may be read-only.
    m_tempFolder = CFileToolkit::FormatDirectory(::GetTempFolder());
    if (!m_tempFolder.empty() && !CFileToolkit::DirectoryExist(m_tempFolder))
        CFileToolkit::CreateDirectory(m_tempFolder);
    m_templateFile = root + m_settings->get(L"工程模板");
    const std::wstring stage = m_settings->get(L"新建工程阶段");
    m_bid = stage == L"投标报价" || stage == L"工程量清单导投标";
    m_settings->put(L"是否导入工程量清单", m_settings->get(L"工程量清单文件").empty() ? L"否" : L"是");
    m_settings->put(L"预算转清单", L"否");
}

bool CCreateBillProject::BuildProjectFile()
{
    std::wstring error;
    // A template configuration or template project that is there but could not be read
    // leaves no template to resolve: said as what it is, not as a missing template.
    if (ReadErrorStops())
        return false;
    if (!CFileToolkit::FileExist(m_templateFile)) {
        CBLog::WriteLog(0, m_templateFile + L"：" + TemplateMissing);
        creation::ShowMessage(TemplateMissing);
        return false;
    }

    const std::wstring boqFile = m_settings->get(L"工程量清单文件");
    // The imported copy that ImportBoqOptions leaves open goes when this step ends.
    struct DropImportedCopy {
        std::unique_ptr<ImportedCopy>& copy;
        ~DropImportedCopy() { copy.reset(); }
    } dropImportedCopy{m_importedCopy};
    bool importDue = false;
    if (IsImportStage(m_settings->get(L"新建工程阶段"))) {
        switch (CheckImportFile(boqFile, m_settings->get(L"工程文件路径"), error)) {
        case ImportFile::Refused:
            CBLog::WriteLog(0, error);
            creation::ShowMessage(error);
            return false;
        case ImportFile::Missing:
            // An import of a bill that is not there (gone since it was chosen) is no
            // creation from the template: nothing is made.
            error = boqFile.empty() ? std::wstring(L"没有给出要导入的工程量清单文件，未新建工程。")
                                    : L"要导入的工程量清单文件不存在：" + boqFile + L"，未新建工程。";
            CBLog::WriteLog(0, error);
            creation::ShowMessage(error);
            return false;
        case ImportFile::Usable:
            if (!ImportBoqOptions(boqFile, error)) {
                creation::ShowMessage(error);
                return false;
            }
            importDue = true;
            break;
        }
    }

    // The working copy exists from here to the end, and is deleted on every path.
    const std::wstring workingCopy = m_tempFolder.empty() ? std::wstring() : NewWorkingCopyPath();
    common::FileRemover removeWorkingCopy(workingCopy);
    if (workingCopy.empty() || !CFileToolkit::CopyFile(m_templateFile, workingCopy, true)) {
        CBLog::WriteLog(0, m_templateFile + L" -> " + workingCopy + L"：" + WorkingCopyFailed + L"（" +
                               CFileToolkit::GetLastErrorText() + L"）");
        creation::ShowMessage(common::WithCopyReason(WorkingCopyFailed));
        return false;
    }

    if (!ApplyProjectProperties(workingCopy, error)) {
        creation::ShowMessage(error);
        return false;
    }

    std::wstring updateError;
    if (!UpdateFromTemplate(m_bid, updateError, workingCopy, m_settings)) {
        creation::ShowMessage(updateError);
        return false;
    }

    if (importDue && !ConvertImportedBoq(boqFile, workingCopy, error)) {
        creation::ShowMessage(error);
        return false;
    }

    // The steps take a missing template or configuration file for "nothing to apply": one
    // that is there but could not be read would leave the project without what it holds.
    if (ReadErrorStops())
        return false;

    const std::wstring target = m_settings->get(L"工程文件路径");
    const std::wstring targetFolder = CFileToolkit::GetFileDirectory(target);
    if (!targetFolder.empty() && !CFileToolkit::DirectoryExist(targetFolder))
        CFileToolkit::CreateDirectory(targetFolder);
    // The copy replaces the target atomically and refuses one that an open project holds.
    if (target.empty() || !CFileToolkit::CopyFile(workingCopy, target, true)) {
        const std::wstring technical = CFileToolkit::GetLastErrorText();
        CBLog::WriteLog(0, target + L"：" + TargetFailed + L"（" + technical + L"）");
        // A target held by another program is what the fixed sentence says; any other
        // reason (a full disk, no permission, a folder in the way) is said as it is.
        const std::wstring reason = CFileToolkit::GetLastErrorReason();
        const bool inUse = technical.find(L"in use") != std::wstring::npos;
        creation::ShowMessage(inUse || reason.empty() ? TargetFailed
                                                      : L"无法保存新建的工程：" + target + L"（" + reason + L"）");
        return false;
    }
    m_settings->put(L"新建工程路径", target);
    if (!m_missingTemplates.empty())
        creation::ShowMessage(MissingTemplatesMessage(m_missingTemplates));
    if (m_uncalculated)
        creation::ShowMessage(common::UncalculatedMessage);
    return true;
}

bool CCreateBillProject::ReadErrorStops() const
{
    const std::wstring readError = CFileToolkit::TakeReadError();
    if (readError.empty())
        return false;
    CBLog::WriteLog(0, readError + L"：" + ReadFailed);
    creation::ShowMessage(ReadFailed + L"\n" + readError);
    return true;
}

bool CCreateBillProject::UpdateFromTemplate(bool bid, std::wstring& error, const std::wstring& workingCopy,
                                            const tessel::share_ptr<rcp::wizard::DialogSettings>& settings)
{
    bool result = false;
    m_uncalculated = false;
    const std::wstring tempFolder = CFileToolkit::FormatDirectory(::GetTempFolder());
    if (!tempFolder.empty() && !CFileToolkit::DirectoryExist(tempFolder))
        CFileToolkit::CreateDirectory(tempFolder);

    common::ProjectHandle project = common::OpenProject(&VemoProjectLib::IBillProject::LoadProject, workingCopy, 1);
    if (!project) {
        error = OpenFailed;
        return false;
    }

    std::vector<IBuildTemplateData*> builders;
    try {
        try {
            CreateBuildTemplateDataList(builders, project.get(), settings);
            CBuildTemplateDataRunner runner(settings, builders);
            result = runner.Run(error);
            m_missingTemplates = runner.MissingFiles();
            if (result && bid)
                AddBidderItems(project.get());
        } catch (...) {
            DestroyBuildTemplateDataList(builders);
            throw;
        }
        DestroyBuildTemplateDataList(builders);

        if (CServiceLocator* locator = common::Locator())
            if (auto service = locator->GetCostTableUpdateService())
                service->UpdateCostTables(project.get());

        VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
        if (info->GetBillProjectStyle() == VemoProjectLib::kStyleOverheadLine)
            ApplyLineFeatures(project.get());

        ApplyCoefficientItems(settings->get(L"工程属性文件"), project.get(), *settings);

        Bill_Rcp::Service_Rcp::ConditionMap conditions;
        UpdateCoefficients(project.get(), conditions, *settings);

        m_uncalculated = !common::Recalculate(project.get(), workingCopy);
    } catch (const tessel::Exception& exception) {
        error = exception.GetMessage();
        result = false;
    } catch (...) {
        error = UpdateFailed;
        result = false;
    }

    // A save that fails is a failed creation: the working copy would lack the template data.
    bool saved = false;
    try {
        saved = project->SaveAs(L"");
    } catch (...) {
        saved = false;
    }
    if (!saved) {
        CBLog::WriteLog(0, workingCopy + L"：" + project->GetLastError());
        if (result || error.empty())
            error = SaveFailed;
        result = false;
    }
    return result;
}

std::unique_ptr<CCreateBillProject::ImportedCopy> CCreateBillProject::CopyImported(const std::wstring& boqFile) const
{
    if (m_tempFolder.empty())
        return nullptr;
    auto copy = std::make_unique<ImportedCopy>(boqFile, NewWorkingCopyPath());
    // A working copy is the program's own, writable whatever the bill's mode: the
    // conversion opens it for editing and saves it.
    if (!CFileToolkit::CopyFile(boqFile, copy->path, true))
        return nullptr;
    return copy;
}

bool CCreateBillProject::ImportBoqOptions(const std::wstring& boqFile, std::wstring& error)
{
    m_importedCopy.reset();
    // Only a copy is opened: the imported file is never changed. It is opened for
    // editing, as the conversion opens it, and kept for the conversion.
    std::unique_ptr<ImportedCopy> copy = CopyImported(boqFile);
    if (!copy) {
        CBLog::WriteLog(0, boqFile + L"：拷贝工程量清单临时文件时发生错误！（" + CFileToolkit::GetLastErrorText() + L"）");
        error = common::WithCopyReason(L"拷贝工程量清单临时文件时发生错误！");
        return false;
    }
    CXmlDocument options;
    const std::wstring optionsFile = m_settings->get(L"模板路径") + L"导入工程量清单属性配置.xml";
    if (!options.LoadFile(optionsFile, 0) || options.GetElementRoot().IsNull()) {
        // Which file, and why: not there, or there and not readable.
        const std::wstring readError = CFileToolkit::TakeReadError();
        error = L"加载工程量清单工程属性配置失败。\n" + (readError.empty() ? optionsFile + L"：文件不存在" : readError);
        return false;
    }
    common::ProjectHandle& project = copy->project;
    try {
        project = common::NewProject();
        if (!project || !project->LoadProject(copy->path, L"", 1)) {
            if (project)
                CBLog::WriteLog(0, boqFile + L"：" + project->GetLastError());
            error = L"打开清单工程失败。";
            return false;
        }
        VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
        for (const CXmlElement& option : options.GetElementRoot().GetChildElements()) {
            const std::wstring key = option.GetAttribute(L"OptionName");
            // An empty value keeps the request's: put over it, an empty "组价方式" would leave
            // the builders' "[组价方式]" unresolved and the project without fee tables.
            if (std::wstring value = info->GetInfo(key, L""); !value.empty())
                m_settings->put(key, value);
        }
    } catch (...) {
        error = L"打开清单工程失败。";
        return false;
    }
    m_settings->put(VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoBillName), CFileToolkit::GetFileBaseName(boqFile));
    m_importedCopy = std::move(copy);
    return true;
}

bool CCreateBillProject::ConvertImportedBoq(const std::wstring& boqFile, const std::wstring& workingCopy,
                                            std::wstring& error)
{
    // The copy ImportBoqOptions opened, or a new one.
    std::unique_ptr<ImportedCopy> copy = std::move(m_importedCopy);
    if (!copy || copy->boqFile != boqFile)
        copy = CopyImported(boqFile);
    if (!copy) {
        error = common::WithCopyReason(L"拷贝工程量清单临时文件时发生错误！");
        return false;
    }
    {
        CTBUpdateDZBSProject converter(m_settings, m_bid);
        if (copy->project)
            converter.HandImported(std::move(copy->project));
        const bool converted = converter.Convert(copy->path, workingCopy, error);
        m_missingTemplates.insert(m_missingTemplates.end(), converter.MissingFiles().begin(),
                                  converter.MissingFiles().end());
        if (!converted)
            return false;
        // The converted copy replaces the working copy, amounts and all.
        m_uncalculated = !converter.Calculated();
    }
    // The converted copy takes the working copy's place: its bytes are written once.
    if (!CFileToolkit::MoveFile(copy->path, workingCopy)) {
        error = common::WithCopyReason(L"拷贝投标报价临时工程时发生错误！");
        return false;
    }
    return true;
}
