#pragma once

#include "vemo/Export.h"

#include <string>

class VEMO_API CCommonToolkit {
public:
    // True when the path has at most maxLength UTF-16 code units. Otherwise shows the
    // warning "工程文件路径过长..." itself (title "新建工程") and answers false.
    static bool CheckProjectFileLength(const std::wstring& path, int maxLength);
    // The phase name of a project for lists: the project type text followed by the bill
    // edition of the bill-of-quantities standard in full-width brackets ("招标控制价（2017版）"); the type
    // alone when the edition is empty; the edition alone when the type is empty.
    static std::wstring ChangePrjPhaseTypeName(const std::wstring& billStandard, const std::wstring& projectType);
};
