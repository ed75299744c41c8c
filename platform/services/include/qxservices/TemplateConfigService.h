#pragma once

// The host's template configuration service ("QD_配置模板服务"): the formula, suffix,
// second and third values of a row code under a map of project attributes, read from
// rule files (format and folders: docs/rule-files.md). Platform code only.
//
// The rule file is the map's "配置文件路径" (a host path) when it holds one, otherwise
// every "*.xmd" of the rule folder of the map's "插件名称". A lookup that finds a rule
// assigns every out text (empty where the rule has none); one that finds none leaves
// them as they were. Safe to call from several threads at once: parsed rule sets are
// immutable and shared, the cache of them is behind one lock.

#include "services/ITemplateConfigService.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace qxservices {

class CORVID_API CTemplateConfigService final : public Bill_Rcp::Service_Rcp::ITemplateConfigService {
public:
    struct Options {
        // The installation folder (POSIX), asked whenever a plug-in's rule folder is
        // looked for; without it only "配置文件路径" answers.
        std::function<std::string()> home;
        // How long what is known of a rule file (or folder) holds before the file is
        // looked at again; 0 looks at it on every lookup.
        std::chrono::milliseconds recheck{1000};
    };

    explicit CTemplateConfigService(Options options);
    ~CTemplateConfigService() override;
    CTemplateConfigService(const CTemplateConfigService&) = delete;
    CTemplateConfigService& operator=(const CTemplateConfigService&) = delete;

    bool FindFormula(const std::wstring& code, const std::wstring& reserved,
                     Bill_Rcp::Service_Rcp::ConditionMap& conditions, std::wstring& value,
                     std::wstring& suffix) override;
    bool FindSecondValue(const std::wstring& code, const std::wstring& reserved,
                         Bill_Rcp::Service_Rcp::ConditionMap& conditions, std::wstring& value) override;
    bool FindThirdValue(const std::wstring& code, const std::wstring& reserved,
                        Bill_Rcp::Service_Rcp::ConditionMap& conditions, std::wstring& value) override;

    // How many times a rule file was parsed since construction: once per file, and once
    // more after each change of it.
    std::size_t ParseCount() const;

    // The folder (POSIX) below a plug-in's template folder that holds its rule files.
    static const char* RuleFolder();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qxservices
