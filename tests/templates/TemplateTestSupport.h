#pragma once

// Support of the template data tests: a recording template configuration service
// registered the way the host registers services, projects, settings and fixtures.

#include "TestEnv.h"

#include "corvid/BundleContext.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "rcp/wizard/DialogSettings.h"
#include "services/ITemplateConfigService.h"
#include "tessel/Exception.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace templatetest {

using Bill_Rcp::Service_Rcp::ConditionMap;

// Answers by row code from a table and records every call with a copy of the
// conditions, so a test sees the exact map and the order of the lookups.
class CRecordingTemplateConfigService : public Bill_Rcp::Service_Rcp::ITemplateConfigService {
public:
    struct Answer {
        bool formula = false;
        std::wstring formulaValue;
        std::wstring suffix;
        bool second = false;
        std::wstring secondValue;
        bool third = false;
        std::wstring thirdValue;
        bool throws = false;

        static Answer Formula(std::wstring value, std::wstring suffix = L"")
        {
            Answer answer;
            answer.formula = true;
            answer.formulaValue = std::move(value);
            answer.suffix = std::move(suffix);
            return answer;
        }
        Answer Second(std::wstring value) const
        {
            Answer answer = *this;
            answer.second = true;
            answer.secondValue = std::move(value);
            return answer;
        }
        Answer Third(std::wstring value) const
        {
            Answer answer = *this;
            answer.third = true;
            answer.thirdValue = std::move(value);
            return answer;
        }
    };

    struct Call {
        std::wstring operation;
        std::wstring code;
        std::wstring reserved;
        ConditionMap conditions;
    };

    std::map<std::wstring, Answer> answers;
    std::vector<Call> calls;

    bool FindFormula(const std::wstring& code, const std::wstring& reserved, ConditionMap& conditions,
                     std::wstring& value, std::wstring& suffix) override
    {
        const Answer* answer = Record(L"FindFormula", code, reserved, conditions);
        if (!answer || !answer->formula)
            return false;
        value = answer->formulaValue;
        suffix = answer->suffix;
        return true;
    }
    bool FindSecondValue(const std::wstring& code, const std::wstring& reserved, ConditionMap& conditions,
                         std::wstring& value) override
    {
        const Answer* answer = Record(L"FindSecondValue", code, reserved, conditions);
        if (!answer || !answer->second)
            return false;
        value = answer->secondValue;
        return true;
    }
    bool FindThirdValue(const std::wstring& code, const std::wstring& reserved, ConditionMap& conditions,
                        std::wstring& value) override
    {
        const Answer* answer = Record(L"FindThirdValue", code, reserved, conditions);
        if (!answer || !answer->third)
            return false;
        value = answer->thirdValue;
        return true;
    }

    // "FindFormula CS01", ... in call order.
    std::vector<std::wstring> Lookups() const
    {
        std::vector<std::wstring> result;
        for (const Call& call : calls)
            result.push_back(call.operation + L" " + call.code);
        return result;
    }

private:
    const Answer* Record(const wchar_t* operation, const std::wstring& code, const std::wstring& reserved,
                         const ConditionMap& conditions)
    {
        calls.push_back({operation, code, reserved, conditions});
        auto it = answers.find(code);
        if (it == answers.end())
            return nullptr;
        if (it->second.throws)
            throw tessel::Exception(L"费率规则文件读取失败");
        return &it->second;
    }
};

// The module started in a host whose registry holds the service (or none): the
// builders find it through the plug-in's service locator.
class CModuleHost {
public:
    explicit CModuleHost(tessel::share_ptr<sof::framework::IService> service)
    {
        if (service)
            m_context.registerService(L"QD_配置模板服务", std::move(service), sof::framework::Properties());
        m_plugin.start(&m_context);
    }
    ~CModuleHost() { m_plugin.stop(&m_context); }
    CModuleHost(const CModuleHost&) = delete;
    CModuleHost& operator=(const CModuleHost&) = delete;

private:
    corvid::BundleContext m_context;
    CQxBillNewZBTBProjectRCPPlugin m_plugin;
};

struct ProjectDeleter {
    void operator()(VemoProjectLib::IBillProject* project) const
    {
        if (project)
            project->Release();
    }
};
using ProjectPtr = std::unique_ptr<VemoProjectLib::IBillProject, ProjectDeleter>;

inline VemoProjectLib::IBillProjectInfo* Info(VemoProjectLib::IBillProject* project)
{
    return project->GetCommonPart()->GetProjectInfo();
}

// A new project of that type text ("招标控制价", "初设概算", ...) and profession text
// ("线路", "变电", "发电").
inline ProjectPtr NewProject(const std::wstring& projectType, const std::wstring& profession)
{
    ProjectPtr project(VemoProjectLib::BILLAPI_NewBillProject());
    Info(project.get())->SetInfo(L"工程类型", projectType, L"");
    Info(project.get())->SetInfo(L"专业类型", profession, L"");
    return project;
}

inline tessel::share_ptr<rcp::wizard::DialogSettings> NewSettings(
    const std::vector<std::pair<std::wstring, std::wstring>>& values = {})
{
    auto settings = std::make_shared<rcp::wizard::DialogSettings>(L"");
    for (const auto& [key, value] : values)
        settings->put(key, value);
    return settings;
}

// Host path of a fixture of tests/templates/data.
inline std::wstring Fixture(const std::string& name)
{
    return tessel::path::FromPosix(qxtest::SourceDir() + "/tests/templates/data/" + name);
}

// The messages of the foundation library's log lines ("<LEVEL> CBLog: message").
inline std::vector<std::wstring> LogMessages(const qxtest::LogCapture& log)
{
    return log.messages(L"CBLog");
}

} // namespace templatetest
