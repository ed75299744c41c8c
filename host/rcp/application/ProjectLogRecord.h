#pragma once

// A usage-log record of the host: a title, optional performance figures and properties,
// written to the host log as one line when the record is destroyed.

#include "tessel/Log.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace rcp::application {

class ProjectLogRecord {
public:
    explicit ProjectLogRecord(std::wstring title)
        : m_title(std::move(title)), m_start(std::chrono::steady_clock::now())
    {
    }
    ProjectLogRecord(const ProjectLogRecord&) = delete;
    ProjectLogRecord& operator=(const ProjectLogRecord&) = delete;
    ~ProjectLogRecord()
    {
        try {
            std::wstring line = L"使用记录：" + m_title;
            for (const auto& [key, value] : m_properties)
                line += L"；" + key + L"=" + value;
            if (m_performance) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - m_start);
                line += L"；耗时(毫秒)=" + std::to_wstring(elapsed.count());
            }
            tessel::commkit::CBLog::WriteLog(0, line);
        } catch (...) {
        }
    }

    // Adds the time from construction to destruction to the record.
    void EnablePerformanceInfo(bool on) { m_performance = on; }
    void AddProperty(const std::wstring& key, const std::wstring& value) { m_properties.emplace_back(key, value); }

private:
    std::wstring m_title;
    std::chrono::steady_clock::time_point m_start;
    bool m_performance = false;
    std::vector<std::pair<std::wstring, std::wstring>> m_properties;
};

} // namespace rcp::application
