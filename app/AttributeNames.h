#pragma once

// The names an estimator reads for a project's information items, the same on the key
// information page (its labels), the finish page, the message after Finish and qxhost
// inspect --summary: "项目类型" is the 项目划分 (a power plant's 电厂类型), the page's
// nature "工程改造性质" is the 工程性质, and the stage "工程类型" keeps its key. Units go
// with the capacities and the number of units.

#include <string>

namespace qxhost {

// The name of the information item key for a project of the profession (UTF-8).
inline std::string AttributeName(const std::string& key, const std::string& profession)
{
    if (key == "项目类型")
        return profession == "发电" ? "电厂类型" : "项目划分";
    if (key == "工程改造性质")
        return "工程性质";
    return key;
}

// The unit its value is given in; "" for none.
inline std::string AttributeUnit(const std::string& key)
{
    if (key == "本期容量" || key == "本期单台容量")
        return "MW";
    if (key == "本期台数")
        return "台";
    return {};
}

} // namespace qxhost
