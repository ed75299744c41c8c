#pragma once

#include "sof/framework/IService.h"
#include "tessel/Xml.h"

#include <cstdint>
#include <string>

// One line feature setting as the statistics manager keeps it.
struct LineFeatureRecord {
    std::wstring voltage;
    std::wstring name;
    std::wstring category;
    std::wstring unit;
    std::wstring remark;
    std::int32_t kind = 0;
    double value = 0.0;
    std::int32_t projectNumber = 0;
    std::uint8_t enabled = 0;
    std::int32_t order = 0;
    std::uint8_t userDefined = 0;
};

class CORVID_API ILineFeatureEntry {
public:
    virtual void ReadRecord(LineFeatureRecord& record) const = 0;
    virtual void WriteRecord(const LineFeatureRecord& record) = 0;

protected:
    virtual ~ILineFeatureEntry() = default;
};

// The line feature settings of one project.
class CORVID_API ILineFeatureSet {
public:
    virtual bool LoadFromElement(const tessel::access::CXmlElement& element) = 0;
    virtual int GetCount() const = 0;
    virtual ILineFeatureEntry* GetAt(int index) = 0;

protected:
    virtual ~ILineFeatureSet() = default;
};

// The line bill component library of one project.
class CORVID_API ILineComponentLibrary {
public:
    virtual bool LoadFromElement(const tessel::access::CXmlElement& element) = 0;

protected:
    virtual ~ILineComponentLibrary() = default;
};

// Reads a component library file; destroyed by its user with Destroy.
class CORVID_API IStatDataStream {
public:
    virtual bool Open(const std::wstring& path, int mode) = 0;
    // Copies the opened file's document element into the given element.
    virtual void SaveDocumentTo(tessel::access::CXmlElement& element) = 0;
    virtual void Destroy() = 0;

protected:
    virtual ~IStatDataStream() = default;
};

class CORVID_API IStatManagerService : public sof::framework::IService {
public:
    // Objects owned by the service, alive while the project is known to it; null for
    // an unknown project key.
    virtual ILineFeatureSet* GetLineFeatures(const std::wstring& projectKey) = 0;
    virtual ILineComponentLibrary* GetComponentLibrary(const std::wstring& projectKey) = 0;
    virtual IStatDataStream* NewDataStream() = 0;
};
