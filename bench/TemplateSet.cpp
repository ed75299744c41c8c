#include "TemplateSet.h"

#include "qxservices/TemplateConfigService.h"
#include "tessel/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace benchset {

namespace {

constexpr int kCodes = 250;
constexpr int kRulesPerCode = 8;
constexpr int kRowsPerGroup = 50;

std::wstring Code(int index) { return L"CS" + std::to_wstring(1000 + index); }

std::wstring RowCode(int row) { return row % 10 == 9 ? L"ZLJE" + std::to_wstring(row % 7) : Code(row % kCodes); }

const wchar_t* const kOwners[] = {L"建筑", L"安装", L"线路", L"拆除"};
const wchar_t* const kVoltages[] = {L"110kV|66kV|35kV", L"220kV", L"330kV|500kV", L"750kV|1000kV"};
const wchar_t* const kRegions[] = {L"Ⅰ类地区", L"Ⅱ类地区", L"Ⅲ类地区"};

// Rows first..first+count-1 in groups under a heading row of type -1.
std::wstring Rows(int first, int count, const wchar_t* indent)
{
    std::wstring text;
    for (int group = 0; group * kRowsPerGroup < count; ++group) {
        text += std::wstring(indent) + L"<Row Code=\"FB" + std::to_wstring(group) + L"\" Name=\"分部" +
                std::to_wstring(group + 1) + L"\" Type=\"-1\">\n";
        for (int i = group * kRowsPerGroup; i < count && i < (group + 1) * kRowsPerGroup; ++i)
            text += std::wstring(indent) + L"\t<Row Code=\"" + RowCode(first + i) + L"\" Serial=\"" +
                    std::to_wstring(i + 1) + L"\" Name=\"安全文明施工费\" Number=\"" + std::to_wstring(i % 7 + 1) +
                    L".5\" Formula=\"RGF\" Second=\"2.5\"/>\n";
        text += std::wstring(indent) + L"</Row>\n";
    }
    return text;
}

} // namespace

void WriteText(const std::string& path, const std::wstring& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string utf8 = tessel::text::ToUtf8(text);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(utf8.data(), 1, utf8.size(), out) != utf8.size() || std::fclose(out) != 0)
        std::abort();
}

// Per code: cost rules by owner and voltage band, fee rules by owner and region, a rule
// by stage and tax method, and a catch-all.
void WriteRules(const std::string& home)
{
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TemplateConfig>\n";
    for (int c = 0; c < kCodes; ++c) {
        text += L"\t<Item Code=\"" + Code(c) + L"\">\n";
        for (int r = 0; r < kRulesPerCode; ++r) {
            std::wstring condition;
            if (r < 4)
                condition = std::wstring(L"记录类型=费用记录;费用类型=措施") + kOwners[r] + L";专业归属=" + kOwners[r] +
                            L";电压等级=" + kVoltages[(c + r) % 4];
            else if (r < 6)
                condition = std::wstring(L"记录类型=取费记录;专业归属=") + kOwners[r % 4] + L";地区类型=" + kRegions[(c + r) % 3];
            else if (r == 6)
                condition = L"阶段类型=招标控制价|投标报价;计税方式=增值税";
            text += L"\t\t<Rule Condition=\"" + condition + L"\" Formula=\"" + (r == 6 ? L"" : L"RGF+JXF") +
                    L"\" Suffix=\"RGF\" Second=\"" + std::to_wstring(10 + r) + L"." + std::to_wstring(c % 100) +
                    L"\" Third=\"不可竞争\"/>\n";
        }
        text += L"\t</Item>\n";
    }
    text += L"</TemplateConfig>\n";
    WriteText(home + "/" + qxservices::CTemplateConfigService::RuleFolder() + "/规则.xmd", text);
}

void WriteTemplateConfiguration(const std::string& folder, const std::wstring& propertyFile)
{
    WriteText(folder + "工程模板配置文件.xml", L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<工程模板配置>\n"
                                         L"\t<FileName><Option 文件名=\"标准[专业类型][项目类型]工程.xmd\"/></FileName>\n"
                                         L"\t<SetOptionFile><Option 文件名=\"" + propertyFile + L"\"/></SetOptionFile>\n"
                                         L"\t<FileOptions><Option 专业类型=\"变电\"/></FileOptions>\n</工程模板配置>\n");
}

std::wstring CostTableTemplate(int rows)
{
    return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CostTable Kind=\"2\" Name=\"措施安装\">\n" +
           Rows(0, rows * 3 / 5, L"\t") + L"</CostTable>\n";
}

std::wstring FeeTablesTemplate(int rows)
{
    const int costRows = rows * 3 / 5;
    const int feeRows = rows - costRows;
    std::wstring fee = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReckonTables>\n";
    for (int t = 0; t < 4; ++t)
        fee += L"\t<ReckonTable ProfessionNumber=\"" + std::to_wstring(t + 1) + L"\" FeeType=\"" + kOwners[t] +
               L"工程\" Name=\"" + kOwners[t] + L"工程取费表\">\n" + Rows(costRows + t * feeRows / 4, feeRows / 4, L"\t\t") +
               L"\t</ReckonTable>\n";
    return fee + L"</ReckonTables>\n";
}

} // namespace benchset
