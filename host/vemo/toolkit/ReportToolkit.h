#pragma once

#include "vemo/Export.h"

namespace VemoProjectLib {
class IBillProject;
}

class VEMO_API CReportToolkit {
public:
    // Writes the project's report format entry (data entry "XMLDATA_报表格式"): the
    // report set chosen by project type and profession, and the cover fields. False
    // for null.
    static bool SaveReportFormatFile(VemoProjectLib::IBillProject* project);
};
