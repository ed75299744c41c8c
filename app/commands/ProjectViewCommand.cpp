// qxhost inspect FILE [--json]: what a project file holds (docs/project-view.md).

#include "../Command.h"
#include "ProjectView.h"

#include "vemo/model/BillApi.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <iostream>
#include <memory>

namespace qxhost {

namespace {

int RunInspect(CommandArgs& args)
{
    std::string file;
    bool json = false;
    for (const std::string& word : args.words) {
        if (word == "--json")
            json = true;
        else if (!word.empty() && word[0] == '-') {
            std::cerr << "qxhost: inspect: unknown option " << word << "\n";
            return ExitUsage;
        } else if (file.empty())
            file = word;
        else {
            std::cerr << "qxhost: inspect takes one file\n";
            return ExitUsage;
        }
    }
    if (file.empty()) {
        std::cerr << "qxhost: inspect needs a project file\n";
        return ExitUsage;
    }
    std::unique_ptr<VemoProjectLib::IBillProject, void (*)(VemoProjectLib::IBillProject*)> project(
        VemoProjectLib::BILLAPI_NewBillProject(), [](VemoProjectLib::IBillProject* p) {
            if (p)
                p->Release();
        });
    const std::wstring path = tessel::path::FromPosix(file);
    // Read-only: inspecting never changes the file and shares it with other readers.
    if (!project || !project->Open(path, L"", 0)) {
        std::cerr << "qxhost: " << tessel::text::ToUtf8(project ? project->GetLastError() : L"内存不足") << "\n";
        return ExitFailure;
    }
    const inspect::Value report = inspect::Collect(*project, path);
    // Written as it is made: a large project's report is never held whole.
    if (json)
        inspect::WriteJson(std::cout, report);
    else
        inspect::WriteText(std::cout, report);
    return std::cout.good() ? ExitOk : ExitFailure;
}

} // namespace

QX_COMMAND("inspect", "FILE [--json]", "show what a project file holds (as indented text, or as one JSON document)",
           false, false, RunInspect);

} // namespace qxhost
