#include "qxservices/SystemConfigService.h"

#include "corvid/HostPaths.h"
#include "tessel/Log.h"
#include "tessel/Xml.h"

#include <charconv>
#include <cmath>

namespace qxservices {

namespace {

const wchar_t* const kRoot = L"海拔调整系数";
const wchar_t* const kBand = L"海拔高度";
const wchar_t* const kLabour = L"人工海拔调整系数";
const wchar_t* const kMachinery = L"机械海拔调整系数";

// A coefficient: a plain decimal number above zero and below 100.
bool IsCoefficient(const std::wstring& text)
{
    std::string ascii;
    for (wchar_t c : text) {
        if (!((c >= L'0' && c <= L'9') || c == L'.'))
            return false;
        ascii.push_back(static_cast<char>(c));
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return !ascii.empty() && ec == std::errc() && end == ascii.data() + ascii.size() && value > 0.0 && value < 100.0;
}

} // namespace

std::wstring SystemConfigService::DefaultFile()
{
    return corvid::HostPaths::Get(L"系统目录") + L"系统配置\\海拔调整系数.xml";
}

std::wstring SystemConfigService::NormaliseBand(const std::wstring& altitude)
{
    std::wstring band;
    for (std::size_t i = 0; i < altitude.size(); ++i) {
        const wchar_t c = altitude[i];
        if (c == L' ' || c == L'\t' || c == L'\u3000')
            continue;
        if (c == L'-' || c == L'~' || c == L'\uFF5E' || c == L'\u2014' || c == L'\u2212' || c == L'\uFF0D')
            band += L'\u2013';
        else if (c == L'<' && i + 1 < altitude.size() && altitude[i + 1] == L'=') {
            band += L'\u2264';
            ++i;
        } else
            band += c;
    }
    return band;
}

void SystemConfigService::LoadOnce()
{
    std::call_once(m_once, [this] {
        tessel::access::CXmlDocument document;
        std::map<std::wstring, std::pair<std::wstring, std::wstring>> bands;
        std::wstring error;
        if (!document.LoadFile(m_file, 0)) {
            error = L"无法读取系统配置文件：" + m_file + L"（" + document.GetLastError() + L"）";
        } else if (document.GetElementRoot().GetElementName() != kRoot) {
            error = L"系统配置文件的根元素应为 " + std::wstring(kRoot) + L"：" + m_file;
        } else {
            for (const auto& item : document.GetElementRoot().GetChildElements(L"Item")) {
                const std::wstring band = NormaliseBand(item.GetAttribute(kBand));
                const std::wstring labour = item.GetAttribute(kLabour);
                const std::wstring machinery = item.GetAttribute(kMachinery);
                if (band.empty())
                    error = L"系统配置文件中有一项没有海拔高度：" + m_file;
                else if (!IsCoefficient(labour) || !IsCoefficient(machinery))
                    error = L"系统配置文件中海拔高度“" + band + L"”的系数不是有效数字：" + m_file;
                else if (!bands.emplace(band, std::make_pair(labour, machinery)).second)
                    error = L"系统配置文件中海拔高度“" + band + L"”重复：" + m_file;
                if (!error.empty())
                    break;
            }
        }
        if (!error.empty()) {
            // A file with one bad band is refused whole: half a table would give some
            // altitudes coefficients and silently leave others at none.
            m_error = error;
            tessel::commkit::CBLog::WriteLog(1, error);
            return;
        }
        m_bands = std::move(bands);
    });
}

bool SystemConfigService::GetAltitudeCoefficients(const std::wstring& altitude, std::wstring& labourCoefficient,
                                                  std::wstring& machineryCoefficient)
{
    LoadOnce();
    // After call_once the table is only read: no lock is needed.
    auto found = m_bands.find(NormaliseBand(altitude));
    if (found == m_bands.end())
        return false;
    labourCoefficient = found->second.first;
    machineryCoefficient = found->second.second;
    return true;
}

std::wstring SystemConfigService::LastError()
{
    LoadOnce();
    return m_error;
}

} // namespace qxservices
