#pragma once

// A generated template set for the benchmarks: 2,000 rules (250 codes, 8 rules each) in
// the plug-in's rule folder of an installation, and template files of a measure cost
// table (措施安装, 60 % of the rows) and four fee tables (40 %), rows in groups of 50
// under a heading of type -1; every tenth row has a code without rules.

#include <string>

namespace benchset {

// Writes text as UTF-8, creating the folders; aborts on a failed write.
void WriteText(const std::string& path, const std::wstring& text);

// The rule file below home's rule folder.
void WriteRules(const std::string& home);

// The template configuration "工程模板配置文件.xml" of a substation template folder whose
// property file is named propertyFile (with "[专业类型]" in it).
void WriteTemplateConfiguration(const std::string& folder, const std::wstring& propertyFile);

// The one-component template files of the two tables with rows in all.
std::wstring CostTableTemplate(int rows);
std::wstring FeeTablesTemplate(int rows);

} // namespace benchset
