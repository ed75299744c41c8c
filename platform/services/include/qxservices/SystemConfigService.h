#pragma once

// "QD_加载系统配置文件服务": the altitude adjustment coefficients of the installation's
// system configuration file "系统配置\海拔调整系数.xml" (format in docs/host-services.md).
// Platform code only.

#include "services/ILoadSystemConfigService.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace qxservices {

class CORVID_API SystemConfigService final : public Bill_Rcp::Service_Rcp::ILoadSystemConfigService {
public:
    // The file below the system folder ("系统目录").
    static std::wstring DefaultFile();

    // A host path; the file is read at the first question and kept.
    explicit SystemConfigService(std::wstring file = DefaultFile()) : m_file(std::move(file)) {}

    // The coefficient texts as the file writes them. False for a band the file does not
    // list, and for every band when the file is missing or refused (logged once).
    bool GetAltitudeCoefficients(const std::wstring& altitude, std::wstring& labourCoefficient,
                                 std::wstring& machineryCoefficient) override;

    // Why the file was refused; "" when it was read, or not yet.
    std::wstring LastError();

    // The band text as compared: blanks removed, ASCII and other dashes as "–", "<=" as "≤".
    static std::wstring NormaliseBand(const std::wstring& altitude);

private:
    void LoadOnce();

    const std::wstring m_file;
    std::once_flag m_once;
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> m_bands;
    std::wstring m_error;
};

} // namespace qxservices
