#pragma once

// "service_statmanagerservice": the line feature settings and the line bill component
// library of each open project, kept in the project's data entries
// "XMLDATA_线路特征设置" and "XMLDATA_线路清单组件库" (formats in docs/host-services.md).
// Platform code only.

#include "services/IStatManagerService.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qxservices {

inline const wchar_t* const kLineFeaturesEntry = L"XMLDATA_线路特征设置";
inline const wchar_t* const kComponentLibraryEntry = L"XMLDATA_线路清单组件库";

class LineFeatureSet;
class LineComponentLibrary;

class CORVID_API StatManagerService final : public IStatManagerService {
public:
    StatManagerService();
    ~StatManagerService() override;

    // Null for a key that names no open project. The objects live until their project
    // is closed (they are dropped at a later question) or the service ends.
    ILineFeatureSet* GetLineFeatures(const std::wstring& projectKey) override;
    ILineComponentLibrary* GetComponentLibrary(const std::wstring& projectKey) override;
    IStatDataStream* NewDataStream() override;

private:
    struct Held;
    Held* Find(const std::wstring& projectKey);

    std::mutex m_mutex;
    std::map<std::wstring, std::unique_ptr<Held>> m_projects;
};

} // namespace qxservices
