#include "vemo/toolkit/ReportToolkit.h"

#include "DataEntryWriter.h"

#include "vemo/model/Enums.h"

bool CReportToolkit::SaveReportFormatFile(VemoProjectLib::IBillProject* project)
{
    if (!project || !project->GetCommonPart())
        return false;
    VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
    const std::wstring type = VemoProjectLib::bpProjectTypeToText(info->GetProjectType());
    const std::wstring profession = VemoProjectLib::bpBillSpeTypeEnumToText(info->GetProfession());
    vemo::EntrySection format{L"ReportFormat",
                              {{L"ReportSet", (profession.empty() ? std::wstring() : profession + L"专业")
                                                  + (type.empty() ? L"通用" : type) + L"报表"},
                               {L"ProjectType", type},
                               {L"Profession", profession}},
                              {}};
    vemo::EntrySection cover{L"Cover", {}, {}};
    for (int item : {1, 2, 3, 22, 4, 81, 161})
        cover.fields.emplace_back(VemoProjectLib::ProjectInfoEnumToText(item),
                                  info->GetInfo(VemoProjectLib::ProjectInfoEnumToText(item), std::wstring()));
    return vemo::WriteDataEntry(project, L"XMLDATA_报表格式", {format, cover});
}
