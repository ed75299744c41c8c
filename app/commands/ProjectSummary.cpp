// The account of a project that the host shows after a new project was made in a window:
// its key attributes for the message, and qxhost inspect --summary behind it.

#include "ProjectView.h"

#include "qxservices/ProjectCalcService.h"
#include "vemo/model/BillApi.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <memory>
#include <sstream>

namespace qxhost::inspect {

bool SummarizeProject(const std::string& posixPath, std::vector<std::pair<std::string, std::string>>& attributes,
                      std::string& summary)
{
    std::unique_ptr<VemoProjectLib::IBillProject, void (*)(VemoProjectLib::IBillProject*)> project(
        VemoProjectLib::BILLAPI_NewBillProject(), [](VemoProjectLib::IBillProject* p) {
            if (p)
                p->Release();
        });
    if (!project || !project->Open(tessel::path::FromPosix(posixPath), L"", 0))
        return false;
    const Value report = Collect(*project, tessel::text::FromUtf8(posixPath));
    attributes = KeyAttributes(report);
    qxservices::CalculationReport bases;
    std::wstring error;
    const bool computed = qxservices::CalculateProject(project.get(), bases, error);
    std::ostringstream out;
    WriteSummary(out, report, computed ? &bases : nullptr, error);
    summary = out.str();
    return true;
}

} // namespace qxhost::inspect
