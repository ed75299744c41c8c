#include "vemo/toolkit/PrjInfoToolkit.h"

#include "DataEntryWriter.h"

#include "vemo/model/Enums.h"

#include "rcp/wizard/DialogSettings.h"

namespace {

VemoProjectLib::IBillProjectInfo* Info(VemoProjectLib::IBillProject* project)
{
    return project && project->GetCommonPart() ? project->GetCommonPart()->GetProjectInfo() : nullptr;
}

std::wstring Value(VemoProjectLib::IBillProjectInfo* info, int item)
{
    return info->GetInfo(VemoProjectLib::ProjectInfoEnumToText(item), std::wstring());
}

} // namespace

bool CPrjInfoToolkit::SaveCalcConfigFile(VemoProjectLib::IBillProject* project)
{
    VemoProjectLib::IBillProjectInfo* info = Info(project);
    if (!info)
        return false;
    std::vector<vemo::EntrySection> sections;
    vemo::EntrySection pricing{L"Pricing", {}, {}};
    for (int item : {81, 161, 4, 97, 146})
        pricing.fields.emplace_back(VemoProjectLib::ProjectInfoEnumToText(item), Value(info, item));
    sections.push_back(pricing);
    for (VemoProjectLib::ICalcComponent* component : info->GetCalcComponents()) {
        vemo::EntrySection section{L"Component", {{L"Name", component->GetName()}}, {}};
        for (const std::wstring& key : component->GetKeys())
            section.fields.emplace_back(key, component->GetValue(key));
        sections.push_back(section);
    }
    return vemo::WriteDataEntry(project, L"XMLDATA_计算配置", sections);
}

bool CPrjInfoToolkit::SaveThumbNailConfigFile(VemoProjectLib::IBillProject* project,
                                              const rcp::wizard::DialogSettings* settings)
{
    VemoProjectLib::IBillProjectInfo* info = Info(project);
    if (!info)
        return false;
    vemo::EntrySection summary{L"Summary", {}, {}};
    for (int item : {1, 6, 7, 5, 9, 8, 22})
        summary.fields.emplace_back(VemoProjectLib::ProjectInfoEnumToText(item), Value(info, item));
    if (settings)
        for (const wchar_t* key : {L"新建工程阶段", L"插件名称"})
            summary.fields.emplace_back(key, settings->get(key));
    return vemo::WriteDataEntry(project, L"XMLDATA_缩略信息", {summary});
}

std::wstring CPrjInfoToolkit::GetJbybfRateDefaultVal(VemoProjectLib::IBillProject* project, const std::wstring& phase)
{
    VemoProjectLib::IBillProjectInfo* info = Info(project);
    if (!info)
        return L"0";
    const int type = phase.empty() ? info->GetProjectType() : VemoProjectLib::TextTobpProjectType(phase, -1);
    const bool line = info->GetProfession() == VemoProjectLib::kProfessionLine;
    // Rates of the budget rules: feasibility 4 % (lines 2 %), preliminary design 2 %
    // (lines 1.5 %), working drawing and the construction budgets 1 %; none otherwise.
    switch (type) {
    case 5: return line ? L"2" : L"4";
    case 3: return line ? L"1.5" : L"2";
    case 4: case 7: case 8: return L"1";
    default: return L"0";
    }
}

bool CPrjInfoToolkit::BillProjectIsGYSPhase(VemoProjectLib::IBillProject* project)
{
    VemoProjectLib::IBillProjectInfo* info = Info(project);
    const int type = info ? info->GetProjectType() : -1;
    return type >= 3 && type <= 8;
}

bool CPrjInfoToolkit::BillProjectIsDEJJ(VemoProjectLib::IBillProject* project)
{
    VemoProjectLib::IBillProjectInfo* info = Info(project);
    return info && Value(info, 81) == L"定额计价";
}
