#include "qxservices/SystemConfigService.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

using qxservices::SystemConfigService;

struct Band {
    std::wstring altitude;
    bool known;
    std::wstring labour, machinery;
};

// The installation's own file, with the band texts of the wizard's altitude list.
TEST(SystemConfigService, AnswersTheBandsOfTheInstalledFile)
{
    SystemConfigService service;
    const Band bands[] = {
        {L"≤2000m", true, L"1.00", L"1.00"},
        {L"2000–2500m", true, L"1.05", L"1.10"},
        {L"2500–3000m", true, L"1.10", L"1.20"},
        {L"3000–3500m", true, L"1.15", L"1.32"},
        {L"3500–4000m", true, L"1.22", L"1.45"},
        {L"4000–4500m", true, L"1.30", L"1.60"},
        {L"4500–5000m", true, L"1.40", L"1.78"},
        {L">5000m", true, L"1.50", L"1.98"},
        {L"2000-2500m", true, L"1.05", L"1.10"}, // the same band with an ASCII dash
        {L" 2000 ～ 2500m ", true, L"1.05", L"1.10"},
        {L"<=2000m", true, L"1.00", L"1.00"},
        {L"2000m", false, L"", L""}, // a boundary is no band
        {L"5000m", false, L"", L""},
        {L"≥5000m", false, L"", L""},
        {L"", false, L"", L""},
        {L"高原", false, L"", L""},
    };
    for (const Band& band : bands) {
        SCOPED_TRACE(std::string(band.altitude.begin(), band.altitude.end()));
        std::wstring labour = L"untouched", machinery = L"untouched";
        EXPECT_EQ(service.GetAltitudeCoefficients(band.altitude, labour, machinery), band.known);
        EXPECT_EQ(labour, band.known ? band.labour : L"untouched");
        EXPECT_EQ(machinery, band.known ? band.machinery : L"untouched");
    }
    EXPECT_EQ(service.LastError(), L"");
}

TEST(SystemConfigService, AFileWithABadBandIsRefusedWhole)
{
    qxtest::TempDir dir;
    struct Broken {
        const char* name;
        std::string xml;
        std::wstring error;
    } cases[] = {
        {"missing", "", L"无法读取系统配置文件"},
        {"not xml", "<海拔调整系数><Item", L"无法读取系统配置文件"},
        {"wrong root", "<Other/>", L"根元素应为 海拔调整系数"},
        {"not a number", "<海拔调整系数><Item 海拔高度='≤2000m' 人工海拔调整系数='1.00' 机械海拔调整系数='1.00'/>"
                         "<Item 海拔高度='2000–2500m' 人工海拔调整系数='一点零五' 机械海拔调整系数='1.10'/></海拔调整系数>",
         L"海拔高度“2000–2500m”的系数不是有效数字"},
        {"zero", "<海拔调整系数><Item 海拔高度='≤2000m' 人工海拔调整系数='0' 机械海拔调整系数='1'/></海拔调整系数>",
         L"系数不是有效数字"},
        {"duplicate", "<海拔调整系数><Item 海拔高度='≤2000m' 人工海拔调整系数='1' 机械海拔调整系数='1'/>"
                      "<Item 海拔高度='<=2000m' 人工海拔调整系数='2' 机械海拔调整系数='2'/></海拔调整系数>",
         L"海拔高度“≤2000m”重复"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".xml";
        if (!c.xml.empty())
            qxtest::WriteFile(dir.file(file), c.xml);
        SystemConfigService service(dir.hostFile(file));
        std::wstring labour, machinery;
        EXPECT_FALSE(service.GetAltitudeCoefficients(L"≤2000m", labour, machinery));
        EXPECT_NE(service.LastError().find(c.error), std::wstring::npos);
    }
}

} // namespace
