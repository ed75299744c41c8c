#pragma once

// Support of the tests of the creation steps: the module started in a host whose
// registry holds the given services, and projects opened from small inline documents.

#include "../templates/TemplateTestSupport.h"
#include "CreationTestSupport.h"

#include "TestEnv.h"
#include "corvid/BundleContext.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace createtest {

using templatetest::Info;

// The module started in a host whose registry holds these services under these
// display names; the steps find them through the plug-in's service locator.
class CModuleHost {
public:
    using Services = std::vector<std::pair<std::wstring, tessel::share_ptr<sof::framework::IService>>>;

    explicit CModuleHost(const Services& services)
    {
        for (const auto& [name, service] : services)
            m_context.registerService(name, service, sof::framework::Properties());
        m_plugin.start(&m_context);
    }
    ~CModuleHost() { m_plugin.stop(&m_context); }
    CModuleHost(const CModuleHost&) = delete;
    CModuleHost& operator=(const CModuleHost&) = delete;

private:
    corvid::BundleContext m_context;
    CQxBillNewZBTBProjectRCPPlugin m_plugin;
};

// A project opened from a document "<BillProject>" + body + "</BillProject>": it has
// exactly the layers and tables the body lists. The file is removed with the folder.
class CProjectFixture {
    // Declared first: the project is released before its folder goes.
    qxtest::TempDir m_dir;

public:
    explicit CProjectFixture(const std::string& body)
    {
        const std::string path = m_dir.file("fixture.xmd");
        qxtest::WriteFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BillProject FormatVersion=\"1\">" +
                                    body + "</BillProject>");
        project.reset(VemoProjectLib::BILLAPI_NewBillProject());
        loaded = project->LoadProject(tessel::path::FromPosix(path), L"", 1);
        EXPECT_TRUE(loaded) << project->GetLastError();
    }

    ProjectPtr project;
    bool loaded = false;
};

} // namespace createtest
