// The line feature settings and the line component library a new line project gets
// through the statistics manager service.

#include "CreateStepsTestSupport.h"

#include "create/ApplyLineFeatures.h"
#include "corvid/HostPaths.h"
#include "services/IStatManagerService.h"
#include "tessel/Xml.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace createtest;
using namespace VemoProjectLib;
using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

// Holds the records it was loaded with, one per child element (its "Name"), and
// records every load, read and write.
class CRecordingFeatureSet : public ILineFeatureSet {
public:
    class Entry : public ILineFeatureEntry {
    public:
        Entry(CRecordingFeatureSet& set, LineFeatureRecord record) : m_set(set), record(std::move(record)) {}
        void ReadRecord(LineFeatureRecord& out) const override
        {
            m_set.log.push_back(L"Read " + record.name);
            out = record;
        }
        void WriteRecord(const LineFeatureRecord& in) override
        {
            m_set.log.push_back(L"Write " + in.name);
            record = in;
        }

    private:
        CRecordingFeatureSet& m_set;

    public:
        LineFeatureRecord record;
    };

    bool LoadFromElement(const CXmlElement& element) override
    {
        log.push_back(L"Load " + element.GetElementName());
        entries.clear();
        for (const CXmlElement& child : element.GetChildElements()) {
            LineFeatureRecord record;
            record.name = child.GetAttribute(L"Name");
            record.voltage = child.GetAttribute(L"Voltage");
            record.unit = child.GetAttribute(L"Unit");
            record.value = 2.5;
            record.order = 7;
            record.enabled = 1;
            entries.push_back(std::make_unique<Entry>(*this, record));
        }
        return true;
    }
    int GetCount() const override { return static_cast<int>(entries.size()); }
    ILineFeatureEntry* GetAt(int index) override
    {
        return index >= 0 && index < GetCount() ? entries[static_cast<std::size_t>(index)].get() : nullptr;
    }

    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<std::wstring> log;
};

class CRecordingLibrary : public ILineComponentLibrary {
public:
    bool LoadFromElement(const CXmlElement& element) override
    {
        std::wstring text = element.GetElementName() + L" " + element.GetAttribute(L"Name");
        for (const CXmlElement& child : element.GetChildElements())
            text += L" " + child.GetAttribute(L"Name");
        loads.push_back(text);
        return true;
    }
    std::vector<std::wstring> loads;
};

class CRecordingStatManager : public IStatManagerService {
public:
    // Reads the file at the path as XML.
    class Stream : public IStatDataStream {
    public:
        explicit Stream(CRecordingStatManager& owner) : m_owner(owner) {}
        bool Open(const std::wstring& path, int mode) override
        {
            m_owner.log.push_back(L"Open " + path + L" " + std::to_wstring(mode));
            if (m_owner.openThrows)
                throw tessel::Exception(L"组件库读取失败");
            m_open = !path.empty() && m_document.LoadFile(path, 0);
            return m_open;
        }
        void SaveDocumentTo(CXmlElement& element) override
        {
            m_owner.log.push_back(L"Save");
            if (!m_open)
                return;
            const CXmlElement source = m_document.GetElementRoot();
            for (const auto& [name, value] : source.GetAttributes())
                element.SetAttribute(name, value);
            for (const CXmlElement& child : source.GetChildElements())
                element.AppendCopy(child);
        }
        void Destroy() override
        {
            m_owner.log.push_back(L"Destroy");
            ++m_owner.destroyed;
            delete this;
        }

    private:
        CRecordingStatManager& m_owner;
        CXmlDocument m_document;
        bool m_open = false;
    };

    ILineFeatureSet* GetLineFeatures(const std::wstring& projectKey) override
    {
        log.push_back(L"GetLineFeatures " + projectKey);
        return hasFeatures ? &features : nullptr;
    }
    ILineComponentLibrary* GetComponentLibrary(const std::wstring& projectKey) override
    {
        log.push_back(L"GetComponentLibrary " + projectKey);
        return hasLibrary ? &library : nullptr;
    }
    IStatDataStream* NewDataStream() override
    {
        log.push_back(L"NewDataStream");
        ++created;
        return new Stream(*this);
    }

    bool hasFeatures = true;
    bool hasLibrary = true;
    bool openThrows = false;
    CRecordingFeatureSet features;
    CRecordingLibrary library;
    std::vector<std::wstring> log;
    int created = 0;
    int destroyed = 0;
};

const char FeatureFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<线路特征设置><Item Name=\"导线型号\" Voltage=\"500kV\"/><Item Name=\"地形\" Unit=\"%\"/>"
                           "</线路特征设置>";
const char LibraryFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<组件库 Name=\"架空线路清单组件\"><组件 Name=\"铁塔组立\"/><组件 Name=\"导线架设\"/></组件库>";

// An installation holding the feature settings file (unless told otherwise) and one
// component library; the host's installation is pointed at it for the test.
class LineFeaturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        qxtest::WriteFile(home.file("Template/组件库/架空线路组件库.xml"), LibraryFile);
        corvid::HostPaths::Configure(home.path(), std::string());
        service = std::make_shared<CRecordingStatManager>();
        host = std::make_unique<CModuleHost>(CModuleHost::Services{{L"service_statmanagerservice", service}});
        project.reset(BILLAPI_NewBillProject());
        Info(project.get())->SetBillProjectStyle(10);
        Info(project.get())->SetInfo(L"线路清单组件库", L"架空线路组件库.xml", L"");
    }
    void TearDown() override { corvid::HostPaths::Configure(qxtest::SourceDir() + "/product", std::string()); }
    void WriteFeatureFile() { qxtest::WriteFile(home.file("Template/工程辅助文件/线路特征设置.xml"), FeatureFile); }
    std::wstring LibraryPath() const { return home.hostFile("Template/组件库/架空线路组件库.xml"); }

    qxtest::TempDir home;
    std::shared_ptr<CRecordingStatManager> service;
    std::unique_ptr<CModuleHost> host;
    ProjectPtr project;
};

TEST_F(LineFeaturesTest, EveryFeatureIsStampedWithTheVoltageAndProjectNumber)
{
    WriteFeatureFile();
    const struct {
        int voltage;
        const wchar_t* text;
    } cases[] = {{9, L"±800kV"}, {7, L"35kV"}, {-1, L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voltage);
        service->features.log.clear();
        Info(project.get())->SetInfo(L"电压等级", bpProjectVoltageEnumToText(c.voltage), L"");
        ApplyLineFeatures(project.get());

        EXPECT_EQ(service->features.log, (std::vector<std::wstring>{L"Load 线路特征设置", L"Read 导线型号",
                                                                    L"Write 导线型号", L"Read 地形", L"Write 地形"}));
        ASSERT_EQ(service->features.entries.size(), 2u);
        for (const auto& entry : service->features.entries) {
            EXPECT_EQ(entry->record.voltage, c.text);
            EXPECT_EQ(entry->record.projectNumber, project->GetProjectNumber());
            EXPECT_EQ(entry->record.value, 2.5) << "the other fields stay";
            EXPECT_EQ(entry->record.order, 7);
            EXPECT_EQ(entry->record.enabled, 1);
        }
        EXPECT_EQ(service->features.entries[1]->record.unit, L"%");
    }
    EXPECT_GT(project->GetProjectNumber(), 0);
}

TEST_F(LineFeaturesTest, TheNamedComponentLibraryIsLoadedAndTheStreamDestroyed)
{
    WriteFeatureFile();
    ApplyLineFeatures(project.get());
    const std::wstring key = project->GetProjectKey();
    EXPECT_EQ(service->log, (std::vector<std::wstring>{L"GetLineFeatures " + key, L"GetComponentLibrary " + key,
                                                       L"NewDataStream", L"Open " + LibraryPath() + L" 0", L"Save",
                                                       L"Destroy"}));
    EXPECT_EQ(service->library.loads, (std::vector<std::wstring>{L"线路清单组件库 架空线路清单组件 铁塔组立 导线架设"}));
}

TEST_F(LineFeaturesTest, AMissingFeatureFileLeavesTheSetButTheLibraryIsStillLoaded)
{
    LineFeatureRecord held;
    held.name = L"held";
    held.voltage = L"220kV";
    service->features.entries.push_back(std::make_unique<CRecordingFeatureSet::Entry>(service->features, held));
    Info(project.get())->SetInfo(L"电压等级", L"500kV", L"");
    ApplyLineFeatures(project.get());
    EXPECT_TRUE(service->features.log.empty());
    EXPECT_EQ(service->features.entries[0]->record.voltage, L"220kV");
    EXPECT_EQ(service->library.loads.size(), 1u);
}

TEST_F(LineFeaturesTest, AnUnreadableFeatureFileIsNotLoadedButTheHeldSetIsStamped)
{
    qxtest::WriteFile(home.file("Template/工程辅助文件/线路特征设置.xml"), "<线路特征设置><Item");
    LineFeatureRecord held;
    held.name = L"held";
    service->features.entries.push_back(std::make_unique<CRecordingFeatureSet::Entry>(service->features, held));
    Info(project.get())->SetInfo(L"电压等级", L"500kV", L"");
    ApplyLineFeatures(project.get());
    EXPECT_EQ(service->features.log, (std::vector<std::wstring>{L"Read held", L"Write held"}));
    EXPECT_EQ(service->features.entries[0]->record.voltage, L"500kV");
    EXPECT_EQ(service->library.loads.size(), 1u);
}

TEST_F(LineFeaturesTest, AnEmptyOrMissingLibraryOpensNothingAndLoadsNothing)
{
    const struct {
        const char* name;
        std::wstring library;
        std::wstring opened;
    } cases[] = {
        {"empty name", L"", L"Open  0"},
        {"missing file", L"没有这个库.xml", L"Open " + home.hostFile("Template/组件库/没有这个库.xml") + L" 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->log.clear();
        Info(project.get())->SetInfo(L"线路清单组件库", c.library, L"");
        ApplyLineFeatures(project.get());
        const std::vector<std::wstring> tail(service->log.end() - 3, service->log.end());
        EXPECT_EQ(tail, (std::vector<std::wstring>{L"NewDataStream", c.opened, L"Destroy"}));
        EXPECT_TRUE(service->library.loads.empty());
    }
    EXPECT_EQ(service->created, service->destroyed);
}

TEST_F(LineFeaturesTest, AMissingSetOrLibrarySkipsOnlyItsPart)
{
    WriteFeatureFile();
    service->hasFeatures = false;
    ApplyLineFeatures(project.get());
    EXPECT_TRUE(service->features.log.empty());
    EXPECT_EQ(service->library.loads.size(), 1u);

    service->hasFeatures = true;
    service->hasLibrary = false;
    service->log.clear();
    ApplyLineFeatures(project.get());
    EXPECT_EQ(service->features.entries.size(), 2u);
    EXPECT_EQ(service->created, 1) << "no stream without a library";
}

TEST_F(LineFeaturesTest, AFailureOfTheServicePassesToTheCallerAndTheStreamIsDestroyed)
{
    service->openThrows = true;
    EXPECT_THROW(ApplyLineFeatures(project.get()), tessel::Exception);
    EXPECT_EQ(service->created, 1);
    EXPECT_EQ(service->destroyed, 1);
    EXPECT_TRUE(service->library.loads.empty());
}

TEST_F(LineFeaturesTest, WithoutTheServiceNothingHappens)
{
    WriteFeatureFile();
    host.reset();
    CModuleHost bare(CModuleHost::Services{});
    ApplyLineFeatures(project.get());
    ApplyLineFeatures(nullptr);
    EXPECT_TRUE(service->log.empty());
}

} // namespace
