// The import conversion (CTBUpdateDZBSProject::Convert) of a mutated bill of quantities
// into a tender control price or a bid quotation, against a working copy of the product's
// template project, with the creation's settings of the import stage. Properties:
//   - a conversion that fails says why;
//   - a converted copy reopens as a project and saves (the round trip a later opening
//     of the created project makes);
//   - the working copy stays a project.

#include "FuzzSupport.h"
#include "NewProjectRequest.h"

#include "corvid/HostPaths.h"
#include "create/CCreateBillProject.h"
#include "create/CTBUpdateDZBSProject.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Setup {
    std::string workingCopyBytes;
    std::string requestFor[2];
    Setup()
    {
        const std::string product = std::string(QX_FUZZ_SOURCE_DIR) + "/product";
        corvid::HostPaths::Configure(product, qxfuzz::Scratch() + "/user");
        if (!qxfuzz::ReadFile(product + "/Template/工程模板/标准工程/变电工程/标准[变电][招标控制价]工程.xmd",
                              workingCopyBytes))
            qxfuzz::Finding("set-up", "cannot read the product's template project");
        for (int bid : {0, 1})
            requestFor[bid] = tessel::text::ToUtf8(qxtest::NewProjectRequest({
                {L"插件名称", L"变电"},
                {L"TemplatePath", L"变电工程\\"},
                {L"新建工程阶段", bid ? L"工程量清单导投标" : L"工程量清单导招标"},
                {L"清单规范", L"2014版"},
                {L"电压等级", L"220kV"},
            }));
    }
};

const Setup& Prepared()
{
    static const Setup setup;
    return setup;
}

bool Reopens(const std::wstring& path, std::wstring& error)
{
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    const bool ok = project->LoadProject(path, L"", 1) && project->SaveAs(L"");
    if (!ok)
        error = project->GetLastError();
    project->Release();
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Setup& setup = Prepared();
    const std::string copy = qxfuzz::Scratch() + "/imported.trpt";
    const std::string workingCopy = qxfuzz::Scratch() + "/working.trpt";
    if (!qxfuzz::WriteFile(copy, std::string_view(reinterpret_cast<const char*>(data), size)) ||
        !qxfuzz::WriteFile(workingCopy, setup.workingCopyBytes))
        qxfuzz::Finding("set-up", "cannot write the copies");
    const bool bid = (size & 1) != 0;

    CCreateBillProject creation;
    creation.ReadRequest(tessel::text::FromUtf8(setup.requestFor[bid ? 1 : 0]));
    creation.ResolveTemplate();
    creation.PrepareFolders();
    std::wstring error;
    bool converted = false;
    {
        CTBUpdateDZBSProject converter(creation.GetSettings(), bid);
        converted = converter.Convert(tessel::path::FromPosix(copy), tessel::path::FromPosix(workingCopy), error);
    }
    if (!converted) {
        if (error.empty())
            qxfuzz::Finding("a conversion that fails says why", "Convert answered false with no message");
        return 0;
    }
    if (!Reopens(tessel::path::FromPosix(copy), error))
        qxfuzz::Finding("the converted project reopens and saves", tessel::text::ToUtf8(error));
    if (!Reopens(tessel::path::FromPosix(workingCopy), error))
        qxfuzz::Finding("the working copy stays a project", tessel::text::ToUtf8(error));
    return 0;
}
