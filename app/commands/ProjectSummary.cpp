// The account of a project that the host shows after a new project was made in a window:
// its key attributes for the message, and qxhost inspect --summary behind it.

#include "ProjectView.h"

#include "../ProjectPtr.h"

#include "qxservices/ProjectCalcService.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <sstream>

namespace qxhost::inspect {

void WriteProjectSummary(std::ostream& out, VemoProjectLib::IBillProject& project, const Value& report)
{
    // The amounts are computed into the open project, which is never saved: the report's
    // rows, read while the summary is written, then show them. On an error nothing
    // changes and the summary shows what the file stores.
    qxservices::CalculationReport bases;
    std::wstring error;
    const bool computed = qxservices::RecalculateProject(&project, bases, error);
    WriteSummary(out, report, bases, computed, error);
}

bool SummarizeProject(const std::string& posixPath, std::vector<std::pair<std::string, std::string>>& attributes,
                      std::string& summary)
{
    ProjectPtr project = NewProject();
    if (!project || !project->Open(tessel::path::FromPosix(posixPath), L"", 0))
        return false;
    const Value report = Collect(*project, tessel::text::FromUtf8(posixPath));
    attributes = KeyAttributes(report);
    std::ostringstream out;
    WriteProjectSummary(out, *project, report);
    summary = out.str();
    return true;
}

} // namespace qxhost::inspect
