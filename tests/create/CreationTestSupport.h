#pragma once

// Support of the creation tests: a crafted installation (tests/create/data/home) copied
// into a temporary folder for each test, recording host services registered in a real
// bundle context with the module's activator started on it, a capture of what the
// message boxes print, and readers of the created project.

#include "NewProjectRequest.h"
#include "TestEnv.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "services/ICostTableUpdateService.h"
#include "services/ICreateBillProjectService.h"
#include "services/ILoadSystemConfigService.h"
#include "services/IProjectCalcService.h"
#include "tessel/Exception.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"

#include <filesystem>
#include <map>
#include <new>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace createtest {

// What the recording services were asked, in order ("altitude 2000m", "UpdateCostTables",
// "GetProjectCalculator <key> 1", "Recalculate").
class EventLog {
public:
    void add(std::wstring event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    std::vector<std::wstring> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_events;
};

class RecordingSystemConfig : public Bill_Rcp::Service_Rcp::ILoadSystemConfigService {
public:
    explicit RecordingSystemConfig(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}
    // altitude -> {labour, machinery}; other altitudes answer false.
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> bands;

    bool throws = false;

    bool GetAltitudeCoefficients(const std::wstring& altitude, std::wstring& labour, std::wstring& machinery) override
    {
        m_log->add(L"altitude " + altitude);
        if (throws)
            throw tessel::Exception(L"系统配置文件读取失败");
        auto it = bands.find(altitude);
        if (it == bands.end())
            return false;
        labour = it->second.first;
        machinery = it->second.second;
        return true;
    }

private:
    std::shared_ptr<EventLog> m_log;
};

class RecordingCostTableUpdate : public Bill_Rcp::Service_Rcp::ICostTableUpdateService {
public:
    explicit RecordingCostTableUpdate(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}
    // 0: answers; 1: throws tessel::Exception("费用表更新失败：缺少费用表"); 2: throws another exception.
    int throws = 0;
    void UpdateCostTables(VemoProjectLib::IBillProject* project) override
    {
        m_log->add(std::wstring(L"UpdateCostTables") + (project && project->IsOpen() ? L"" : L" (not open)"));
        if (throws == 1)
            throw tessel::Exception(L"费用表更新失败：缺少费用表");
        if (throws == 2)
            throw std::bad_alloc();
    }

private:
    std::shared_ptr<EventLog> m_log;
};

// Answers `completes` from Recalculate.
class RecordingCalculator : public bll::calc::IProjectCalculatorEx {
public:
    RecordingCalculator(std::shared_ptr<EventLog> log, std::wstring key, bool completes)
        : m_log(std::move(log)), m_key(std::move(key)), m_completes(completes)
    {
    }
    std::wstring GetProjectKey() const override { return m_key; }
    bool Recalculate() override
    {
        m_log->add(L"Recalculate");
        return m_completes;
    }

private:
    std::shared_ptr<EventLog> m_log;
    std::wstring m_key;
    bool m_completes;
};

class RecordingCalcService : public IProjectCalcService {
public:
    explicit RecordingCalcService(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}
    std::wstring lastKey;
    bool completes = true; // what the calculators it makes answer
    tessel::share_ptr<bll::calc::IProjectCalculator> GetProjectCalculator(const std::wstring& key, int flag) override
    {
        lastKey = key;
        m_log->add(L"GetProjectCalculator " + std::to_wstring(flag));
        return std::make_shared<RecordingCalculator>(m_log, key, completes);
    }

private:
    std::shared_ptr<EventLog> m_log;
};

// The module started in a host whose registry holds the recording services.
class CreationHost {
public:
    CreationHost()
        : log(std::make_shared<EventLog>()), systemConfig(std::make_shared<RecordingSystemConfig>(log)),
          costTables(std::make_shared<RecordingCostTableUpdate>(log)), calc(std::make_shared<RecordingCalcService>(log))
    {
        systemConfig->bands[L"2000～2500m"] = {L"1.12", L"1.25"};
        m_context.registerService(L"QD_加载系统配置文件服务", systemConfig, sof::framework::Properties());
        m_context.registerService(L"费用表更新服务", costTables, sof::framework::Properties());
        m_context.registerService(L"ProjectCalcServiceName", calc, sof::framework::Properties());
        m_plugin.start(&m_context);
    }
    ~CreationHost() { m_plugin.stop(&m_context); }
    CreationHost(const CreationHost&) = delete;
    CreationHost& operator=(const CreationHost&) = delete;

    sof::framework::IBundleContext& context() { return m_context; }

    std::shared_ptr<EventLog> log;
    std::shared_ptr<RecordingSystemConfig> systemConfig;
    std::shared_ptr<RecordingCostTableUpdate> costTables;
    std::shared_ptr<RecordingCalcService> calc;

private:
    corvid::BundleContext m_context;
    CQxBillNewZBTBProjectRCPPlugin m_plugin;
};

// A copy of tests/create/data/home as the host's installation while it lives; the
// user's folder stays the test program's own (its temp\ is the host's "临时目录").
class Installation {
public:
    Installation() : m_previousHome(corvid::HostPaths::Home())
    {
        std::filesystem::copy(qxtest::SourceDir() + "/tests/create/data/home", home(),
                              std::filesystem::copy_options::recursive);
        corvid::HostPaths::Configure(home(), "");
    }
    ~Installation() { corvid::HostPaths::Configure(m_previousHome, ""); }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    std::string home() const { return m_dir.file("home"); }
    // POSIX path below the installation.
    std::string file(const std::string& relative) const { return home() + "/" + relative; }
    std::string templateFolder() const { return file("Template/工程模板/变电工程"); }
    // A folder for targets, outside the installation.
    const qxtest::TempDir& scratch() const { return m_scratch; }

private:
    qxtest::TempDir m_dir;
    qxtest::TempDir m_scratch;
    std::string m_previousHome;
};

// The host's temporary folder (POSIX) and the working copies left in it.
inline std::string HostTempFolder()
{
    return tessel::path::ToPosix(corvid::HostPaths::Get(L"临时目录"));
}
inline std::vector<std::string> WorkingCopiesLeft()
{
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(HostTempFolder(), ec))
        if (entry.path().string().find(".trpt") != std::string::npos)
            left.push_back(entry.path().filename().string());
    return left;
}

// The request of a 变电 tender control price from the crafted installation into target.
std::vector<std::pair<std::wstring, std::wstring>> TenderItems(const std::wstring& hostTarget);

// Captures what is written to standard error (the message boxes of a host without a
// display print "title: text") while it lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // The lines written so far ("新建工程: 工程模板不存在！", ...).
    std::vector<std::wstring> lines();

private:
    int m_saved = -1;
    std::string m_path;
    qxtest::TempDir m_dir;
};

// The message-box lines among the captured lines.
std::vector<std::wstring> Messages(const std::vector<std::wstring>& lines);

struct ProjectDeleter {
    void operator()(VemoProjectLib::IBillProject* project) const
    {
        if (project)
            project->Release();
    }
};
using ProjectPtr = std::unique_ptr<VemoProjectLib::IBillProject, ProjectDeleter>;

// The project at a POSIX path, opened for reading; null when it does not open.
ProjectPtr OpenProject(const std::string& posixPath);
// An information value of the project at a POSIX path; "<none>" when never set.
std::wstring InfoOf(const std::string& posixPath, const std::wstring& key);

// The host form of a POSIX path.
std::wstring Host(const std::string& posix);

// The creation service the started plug-in registered; null when it is missing.
tessel::share_ptr<Bill_Rcp::Service_Rcp::ICreateBillProjectService> CreationService(CreationHost& host);

// Makes the rename of the nth atomic write whose temporary file lies in the folder
// fail with errno, as a write-protected folder or a full disk would.
void FailRenameIn(const std::string& folder, int nth, int error);

} // namespace createtest
