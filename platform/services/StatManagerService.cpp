#include "qxservices/StatManagerService.h"

#include "tessel/Log.h"
#include "tessel/Xml.h"
#include "vemo/ProjectRegistry.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace qxservices {

namespace {

using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

// The attributes of one feature, in the file and in the data entry.
const wchar_t* const kVoltage = L"电压等级";
const wchar_t* const kName = L"名称";
const wchar_t* const kCategory = L"类别";
const wchar_t* const kUnit = L"单位";
const wchar_t* const kRemark = L"备注";
const wchar_t* const kKind = L"类型";
const wchar_t* const kValue = L"值";
const wchar_t* const kProjectNumber = L"工程序号";
const wchar_t* const kEnabled = L"启用";
const wchar_t* const kOrder = L"顺序";
const wchar_t* const kUserDefined = L"自定义";

std::string Ascii(const std::wstring& text)
{
    std::string ascii;
    for (wchar_t c : text)
        ascii.push_back(c > 0x7F ? '?' : static_cast<char>(c));
    return ascii;
}

// Missing attributes read as 0; text that is no number is an error.
bool ReadInt(const CXmlElement& element, const wchar_t* name, std::int32_t& value)
{
    const std::string text = Ascii(element.GetAttribute(name));
    value = 0;
    if (text.empty())
        return true;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ReadFlag(const CXmlElement& element, const wchar_t* name, std::uint8_t& value)
{
    std::int32_t number = 0;
    if (!ReadInt(element, name, number) || (number != 0 && number != 1))
        return false;
    value = static_cast<std::uint8_t>(number);
    return true;
}

bool ReadDouble(const CXmlElement& element, const wchar_t* name, double& value)
{
    const std::string text = Ascii(element.GetAttribute(name));
    value = 0.0;
    if (text.empty())
        return true;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::wstring NumberText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, result.ptr);
}

bool ReadFeature(const CXmlElement& element, LineFeatureRecord& record, std::wstring& error)
{
    record = LineFeatureRecord();
    record.voltage = element.GetAttribute(kVoltage);
    record.name = element.GetAttribute(kName);
    record.category = element.GetAttribute(kCategory);
    record.unit = element.GetAttribute(kUnit);
    record.remark = element.GetAttribute(kRemark);
    const wchar_t* bad = nullptr;
    if (!ReadInt(element, kKind, record.kind))
        bad = kKind;
    else if (!ReadDouble(element, kValue, record.value))
        bad = kValue;
    else if (!ReadInt(element, kProjectNumber, record.projectNumber))
        bad = kProjectNumber;
    else if (!ReadFlag(element, kEnabled, record.enabled))
        bad = kEnabled;
    else if (!ReadInt(element, kOrder, record.order))
        bad = kOrder;
    else if (!ReadFlag(element, kUserDefined, record.userDefined))
        bad = kUserDefined;
    if (!bad)
        return true;
    error = L"线路特征“" + record.name + L"”的" + bad + L"“" + element.GetAttribute(bad) + L"”无效";
    return false;
}

void WriteFeature(CXmlElement element, const LineFeatureRecord& record)
{
    element.SetAttribute(kVoltage, record.voltage);
    element.SetAttribute(kName, record.name);
    element.SetAttribute(kCategory, record.category);
    element.SetAttribute(kUnit, record.unit);
    element.SetAttribute(kRemark, record.remark);
    element.SetAttribute(kKind, std::to_wstring(record.kind));
    element.SetAttribute(kValue, NumberText(record.value));
    element.SetAttribute(kProjectNumber, std::to_wstring(record.projectNumber));
    element.SetAttribute(kEnabled, std::to_wstring(record.enabled));
    element.SetAttribute(kOrder, std::to_wstring(record.order));
    element.SetAttribute(kUserDefined, std::to_wstring(record.userDefined));
}

// The features of an element: its children named "Item", in order. False, nothing
// taken, when one of them is invalid.
bool ReadFeatures(const CXmlElement& element, std::vector<LineFeatureRecord>& records, std::wstring& error)
{
    std::vector<LineFeatureRecord> read;
    for (const CXmlElement& item : element.GetChildElements(L"Item")) {
        LineFeatureRecord record;
        if (!ReadFeature(item, record, error))
            return false;
        read.push_back(std::move(record));
    }
    records = std::move(read);
    return true;
}

// The data entry's content as an element ("Entry" with its children); null when the
// project has no such entry.
CXmlElement EntryContent(CXmlDocument& document, VemoProjectLib::IBillProject* project, const wchar_t* name)
{
    VemoProjectLib::IDataEntries* entries = project->GetDataEntries();
    VemoProjectLib::IDataEntry* entry = entries ? entries->Find(name) : nullptr;
    if (!entry)
        return CXmlElement();
    CXmlElement root = document.CreateRoot(L"Entry");
    entry->WriteToElement(root);
    return root;
}

bool StoreEntry(VemoProjectLib::IBillProject* project, const wchar_t* name, const CXmlElement& content)
{
    VemoProjectLib::IDataEntries* entries = project->GetDataEntries();
    VemoProjectLib::IDataEntry* entry = entries ? entries->Add(name) : nullptr;
    return entry && entry->ReadFromElement(content);
}

} // namespace

// Both objects of a project write through to its data entries, and only while the
// project is open in the opening they were made for.
class LineFeatureSet final : public ILineFeatureSet {
public:
    class Entry final : public ILineFeatureEntry {
    public:
        Entry(LineFeatureSet& set, int index) : m_set(set), m_index(index) {}
        void ReadRecord(LineFeatureRecord& record) const override { m_set.Read(m_index, record); }
        void WriteRecord(const LineFeatureRecord& record) override { m_set.Write(m_index, record); }

    private:
        LineFeatureSet& m_set;
        const int m_index;
    };

    LineFeatureSet(std::wstring key, std::uint64_t opening, VemoProjectLib::IBillProject* project)
        : m_key(std::move(key)), m_opening(opening)
    {
        CXmlDocument document;
        std::wstring error;
        if (CXmlElement content = EntryContent(document, project, kLineFeaturesEntry);
            content && !ReadFeatures(content, m_records, error))
            tessel::commkit::CBLog::WriteLog(1, L"工程的线路特征设置已损坏，按空设置处理：" + error);
        Resize();
    }

    bool LoadFromElement(const CXmlElement& element) override
    {
        if (element.IsNull())
            return false;
        std::vector<LineFeatureRecord> records;
        std::wstring error;
        if (!ReadFeatures(element, records, error)) {
            tessel::commkit::CBLog::WriteLog(1, L"线路特征设置未载入：" + error);
            return false;
        }
        std::lock_guard lock(m_mutex);
        std::vector<LineFeatureRecord> old = std::move(m_records);
        m_records = std::move(records);
        if (!Store()) {
            m_records = std::move(old);
            return false;
        }
        Resize();
        return true;
    }
    int GetCount() const override
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_records.size());
    }
    ILineFeatureEntry* GetAt(int index) override
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || static_cast<std::size_t>(index) >= m_records.size())
            return nullptr;
        return m_entries[index].get();
    }

private:
    void Read(int index, LineFeatureRecord& record) const
    {
        std::lock_guard lock(m_mutex);
        if (static_cast<std::size_t>(index) < m_records.size())
            record = m_records[index];
    }
    void Write(int index, const LineFeatureRecord& record)
    {
        std::lock_guard lock(m_mutex);
        if (static_cast<std::size_t>(index) >= m_records.size())
            return;
        LineFeatureRecord old = m_records[index];
        m_records[index] = record;
        if (!Store())
            m_records[index] = std::move(old);
    }
    // Entries are kept when the set shrinks: a pointer handed out never dangles.
    void Resize()
    {
        while (m_entries.size() < m_records.size())
            m_entries.push_back(std::make_unique<Entry>(*this, static_cast<int>(m_entries.size())));
    }
    bool Store()
    {
        const vemo::OpenProject open = vemo::FindOpenProject(m_key);
        if (!open.project || open.opening != m_opening)
            return false;
        CXmlDocument document;
        CXmlElement root = document.CreateRoot(L"Entry");
        for (const LineFeatureRecord& record : m_records)
            WriteFeature(root.AppendChild(L"Item"), record);
        return StoreEntry(open.project, kLineFeaturesEntry, root);
    }

    const std::wstring m_key;
    const std::uint64_t m_opening;
    mutable std::mutex m_mutex;
    std::vector<LineFeatureRecord> m_records;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

class LineComponentLibrary final : public ILineComponentLibrary {
public:
    LineComponentLibrary(std::wstring key, std::uint64_t opening) : m_key(std::move(key)), m_opening(opening) {}

    // The entry holds a copy of the element, its name included.
    bool LoadFromElement(const CXmlElement& element) override
    {
        if (element.IsNull())
            return false;
        std::lock_guard lock(m_mutex);
        const vemo::OpenProject open = vemo::FindOpenProject(m_key);
        if (!open.project || open.opening != m_opening)
            return false;
        CXmlDocument document;
        CXmlElement root = document.CreateRoot(L"Entry");
        root.AppendCopy(element);
        return StoreEntry(open.project, kComponentLibraryEntry, root);
    }

private:
    const std::wstring m_key;
    const std::uint64_t m_opening;
    std::mutex m_mutex;
};

namespace {

class StatDataStream final : public IStatDataStream {
public:
    bool Open(const std::wstring& path, int /*mode*/) override
    {
        m_open = !path.empty() && m_document.LoadFile(path, 0) && !m_document.GetElementRoot().IsNull();
        if (!m_open && !path.empty())
            tessel::commkit::CBLog::WriteLog(1, L"无法读取线路清单组件库：" + path + L"（" + m_document.GetLastError() + L"）");
        return m_open;
    }
    // The element takes the document element's attributes and children in place of its own;
    // its name stays. Nothing happens before a successful Open.
    void SaveDocumentTo(CXmlElement& element) override
    {
        if (!m_open || element.IsNull())
            return;
        const CXmlElement source = m_document.GetElementRoot();
        for (const auto& [name, value] : element.GetAttributes())
            element.RemoveAttribute(name);
        element.RemoveAllChildren();
        for (const auto& [name, value] : source.GetAttributes())
            element.SetAttribute(name, value);
        for (const CXmlElement& child : source.GetChildElements())
            element.AppendCopy(child);
    }
    void Destroy() override { delete this; }

private:
    CXmlDocument m_document;
    bool m_open = false;
};

} // namespace

struct StatManagerService::Held {
    std::uint64_t opening = 0;
    std::unique_ptr<LineFeatureSet> features;
    std::unique_ptr<LineComponentLibrary> library;
};

StatManagerService::StatManagerService() = default;
StatManagerService::~StatManagerService() = default;

StatManagerService::Held* StatManagerService::Find(const std::wstring& projectKey)
{
    // Called with m_mutex held. Objects of projects that are no longer open go here.
    for (auto it = m_projects.begin(); it != m_projects.end();) {
        const vemo::OpenProject now = vemo::FindOpenProject(it->first);
        if (!now.project || now.opening != it->second->opening)
            it = m_projects.erase(it);
        else
            ++it;
    }
    const vemo::OpenProject open = vemo::FindOpenProject(projectKey);
    if (!open.project)
        return nullptr;
    std::unique_ptr<Held>& held = m_projects[projectKey];
    if (!held) {
        held = std::make_unique<Held>();
        held->opening = open.opening;
        held->features = std::make_unique<LineFeatureSet>(projectKey, open.opening, open.project);
        held->library = std::make_unique<LineComponentLibrary>(projectKey, open.opening);
    }
    return held.get();
}

ILineFeatureSet* StatManagerService::GetLineFeatures(const std::wstring& projectKey)
{
    std::lock_guard lock(m_mutex);
    Held* held = Find(projectKey);
    return held ? held->features.get() : nullptr;
}

ILineComponentLibrary* StatManagerService::GetComponentLibrary(const std::wstring& projectKey)
{
    std::lock_guard lock(m_mutex);
    Held* held = Find(projectKey);
    return held ? held->library.get() : nullptr;
}

IStatDataStream* StatManagerService::NewDataStream() { return new StatDataStream(); }

} // namespace qxservices
