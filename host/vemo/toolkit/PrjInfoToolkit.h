#pragma once

#include "vemo/Export.h"

#include <string>

namespace VemoProjectLib {
class IBillProject;
}
namespace rcp::wizard {
class DialogSettings;
}

class VEMO_API CPrjInfoToolkit {
public:
    // Writes the calculation configuration entry (data entry "XMLDATA_计算配置"): the
    // five calculation-setting components and the pricing keys. False for null.
    static bool SaveCalcConfigFile(VemoProjectLib::IBillProject* project);
    // Writes the thumbnail entry (data entry "XMLDATA_缩略信息"): the summary a file
    // browser shows, from the project and the creation settings (may be null).
    static bool SaveThumbNailConfigFile(VemoProjectLib::IBillProject* project,
                                        const rcp::wizard::DialogSettings* settings);
    // Default basic contingency rate (基本预备费费率, percent, as text) for the project's
    // type and profession; phase, when not empty, names the project type instead.
    static std::wstring GetJbybfRateDefaultVal(VemoProjectLib::IBillProject* project, const std::wstring& phase);
    // The budget (概预算) phase: project types 3 to 8.
    static bool BillProjectIsGYSPhase(VemoProjectLib::IBillProject* project);
    // Quota pricing: the information value "组价方式" is "定额计价".
    static bool BillProjectIsDEJJ(VemoProjectLib::IBillProject* project);
};
