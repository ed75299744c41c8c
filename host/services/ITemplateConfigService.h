#pragma once

#include "services/ConditionMap.h"
#include "sof/framework/IService.h"

#include <string>

namespace Bill_Rcp::Service_Rcp {

// Answers questions about template configuration (rate rules) from a map of project
// information values.
class CORVID_API ITemplateConfigService : public sof::framework::IService {
public:
    // The formula (value) and its suffix of the row code under the conditions; the
    // condition "配置文件路径" names the rate configuration file. False when no rule matches.
    virtual bool FindFormula(const std::wstring& code, const std::wstring& reserved, ConditionMap& conditions,
                             std::wstring& value, std::wstring& suffix) = 0;
    virtual bool FindSecondValue(const std::wstring& code, const std::wstring& reserved, ConditionMap& conditions,
                                 std::wstring& value) = 0;
    virtual bool FindThirdValue(const std::wstring& code, const std::wstring& reserved, ConditionMap& conditions,
                                std::wstring& value) = 0;
};

} // namespace Bill_Rcp::Service_Rcp
