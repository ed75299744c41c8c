#include "create/ApplyLineFeatures.h"

#include "common/ModuleSupport.h"
#include "tessel/FileToolkit.h"
#include "tessel/Xml.h"
#include "vemo/common/ConfigToolkit.h"
#include "vemo/model/Enums.h"

#include <string>

namespace {

using namespace VemoProjectLib;

const wchar_t* const FeatureFileName = L"线路特征设置.xml";
const wchar_t* const ComponentLibraryKey = L"线路清单组件库";
// GetTypedValue kind of an information value.
constexpr int InfoValueKind = 2;

tessel::share_ptr<IStatManagerService> StatManagerService()
{
    CServiceLocator* locator = common::Locator();
    return locator ? locator->GetStatManagerService() : nullptr;
}

void LoadFeatureSettings(IStatManagerService& service, IBillProject& project, const std::wstring& key)
{
    ILineFeatureSet* features = service.GetLineFeatures(key);
    if (!features)
        return;
    const std::wstring path = CConfigToolkit::GetProjectAssistantFile(nullptr, FeatureFileName);
    if (!tessel::commkit::CFileToolkit::FileExist(path))
        return;
    tessel::access::CXmlDocument document;
    // A file that cannot be read leaves the settings as the service holds them; they
    // are stamped all the same.
    if (document.LoadFile(path, 0))
        features->LoadFromElement(document.GetElementRoot());

    IBillCommonPart* common = project.GetCommonPart();
    IBillProjectInfo* info = common ? common->GetProjectInfo() : nullptr;
    const std::wstring voltage = info ? bpProjectVoltageEnumToText(info->GetVoltageLevel()) : std::wstring();
    const int projectNumber = project.GetProjectNumber();
    const int count = features->GetCount();
    for (int i = 0; i < count; ++i) {
        ILineFeatureEntry* entry = features->GetAt(i);
        if (!entry)
            continue;
        LineFeatureRecord record;
        entry->ReadRecord(record);
        record.voltage = voltage;
        record.projectNumber = projectNumber;
        entry->WriteRecord(record);
    }
}

void LoadComponentLibrary(IStatManagerService& service, IBillProject& project, const std::wstring& key)
{
    ILineComponentLibrary* library = service.GetComponentLibrary(key);
    if (!library)
        return;
    IBillCommonPart* common = project.GetCommonPart();
    const std::wstring name = common ? common->GetTypedValue(ComponentLibraryKey, InfoValueKind) : std::wstring();
    const std::wstring path = name.empty() ? std::wstring() : CConfigToolkit::GetGroupwareLibDirectory() + name;

    IStatDataStream* stream = service.NewDataStream();
    if (!stream)
        return;
    // The stream is the service's; it is destroyed on every path.
    struct DestroyStream {
        IStatDataStream* stream;
        ~DestroyStream() { stream->Destroy(); }
    } destroyStream{stream};
    if (!stream->Open(path, 0))
        return;
    tessel::access::CXmlDocument document;
    tessel::access::CXmlElement element = document.CreateRoot(ComponentLibraryKey);
    stream->SaveDocumentTo(element);
    library->LoadFromElement(element);
}

} // namespace

void ApplyLineFeatures(IBillProject* project)
{
    if (!project)
        return;
    const tessel::share_ptr<IStatManagerService> service = StatManagerService();
    if (!service)
        return;
    const std::wstring key = project->GetProjectKey();
    LoadFeatureSettings(*service, *project, key);
    LoadComponentLibrary(*service, *project, key);
}
