#include "BillNodeBase.h"
#include "LoadBuffer.h"
#include "NodeReader.h"
#include "NodeXml.h"

#include "vemo/model/BillApi.h"

#include "tessel/Reasons.h"
#include "tessel/RegularFile.h"
#include "tessel/Utf8.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "tessel/XmlSafety.h"

#include <memory>

namespace vemo {

namespace {

class CXmdxDataStream final : public VemoProjectLib::IXmdxDataStream {
public:
    explicit CXmdxDataStream(int mode) : m_mode(mode) {}

    int GetMode() const override { return m_mode; }

    bool AttachData(const VemoProjectLib::IXmdxComponent* component) override
    {
        m_error.clear();
        m_fromFile = false;
        if (!component)
            return Fail(L"没有要读取的组件");
        std::shared_ptr<CNodeStore> store = CNodeStore::Create();
        if (const auto* node = dynamic_cast<const CNode*>(component)) {
            m_data = node->Clone(*store);
            m_store = std::move(store);
            return true;
        }
        // A component of another library: through its XML form.
        tessel::access::CXmlDocument document;
        tessel::access::CXmlElement root = document.CreateRoot(L"Data");
        if (!component->WriteToElement(root))
            return Fail(L"组件不能写出数据");
        m_data = FromElement(*store, root);
        m_store = std::move(store);
        return true;
    }

    // A file holds one component: its document element is named as that component's
    // element in a project file. Anything else (a whole project, an unknown element) is
    // refused here, before a caller clears the component it means to fill.
    //
    // The file is read in one pass, as a project opens; a refusal's reason is the checked
    // loader's, read again.
    bool OpenFile(const std::wstring& path) override
    {
        m_error.clear();
        Drop();
        const std::string posix = tessel::path::ToPosix(path);
        auto buffer = std::make_unique<CLoadBuffer>();
        if (!buffer->ReadFile(posix))
            return Refuse(path, posix, nullptr);
        std::shared_ptr<CNodeStore> store = CNodeStore::Create();
        const ReadResult read = ReadNodes(std::move(buffer), *store, true);
        if (!read.root)
            return Refuse(path, posix, read.fault);
        if (!IsComponentElement(*read.root))
            return Fail(L"工程数据文件 " + path + L" 不是单个组件的模板文件（文档元素为 " +
                        FromStore(read.root->GetElementName()) + L"）");
        m_store = std::move(store);
        m_data = read.root;
        m_path = path;
        m_fromFile = true;
        return true;
    }

    bool ReadObject(VemoProjectLib::IXmdxComponent* component) override
    {
        m_error.clear();
        if (!component || !m_data)
            return Fail(component ? L"数据流中没有数据" : L"没有要填写的组件");
        if (auto* node = dynamic_cast<CNode*>(component)) {
            // Checked before anything of the destination changes.
            if (m_fromFile && node->GetElementName() != m_data->GetElementName())
                return Fail(L"工程数据文件 " + m_path + L" 是 " + FromStore(m_data->GetElementName()) +
                            L" 的模板，不能读入 " + FromStore(node->GetElementName()));
            // The data go into the component (its store keeps the stream's): a stream is
            // read once.
            node->TakeFrom(*m_data);
            Drop();
            return true;
        }
        tessel::access::CXmlDocument document;
        tessel::access::CXmlElement root = document.CreateRoot(FromStore(m_data->GetElementName()));
        ToElement(*m_data, root);
        return component->ReadFromElement(root) || Fail(L"组件不能读入数据");
    }

    std::wstring GetLastError() const override { return m_error; }
    void Destroy() override { delete this; }

private:
    bool Fail(std::wstring message)
    {
        m_error = std::move(message);
        return false;
    }

    void Drop()
    {
        m_data = nullptr;
        m_store.reset();
        m_fromFile = false;
    }

    // The checked loader's reason for refusing the file (the reader's own when the file
    // changed in between and the checked loader takes it).
    bool Refuse(const std::wstring& path, const std::string& posix, const char* fault)
    {
        Drop();
        pugi::xml_document document;
        std::wstring reason;
        if (tessel::xml::LoadFileChecked(document, posix, reason))
            reason = tessel::text::FromUtf8(fault ? fault : "the file changed while it was read");
        // The path is named once, in front.
        const std::wstring named = tessel::text::FromUtf8(posix) + L": ";
        if (reason.compare(0, named.size(), named) == 0)
            reason.erase(0, named.size());
        const std::wstring told = tessel::text::ReasonForUser(reason);
        tessel::file::NoteUnusableFile(posix, told);
        return Fail(L"无法读取工程数据文件：" + path + L"（" + told + L"）");
    }

    // True when the document element is one the model makes a component of.
    static bool IsComponentElement(CNode& root)
    {
        return dynamic_cast<const VemoProjectLib::IXmdxComponent*>(&root) != nullptr;
    }

    int m_mode;
    std::shared_ptr<CNodeStore> m_store;
    CNode* m_data = nullptr;
    bool m_fromFile = false; // m_data came from OpenFile
    std::wstring m_path;
    std::wstring m_error;
};

} // namespace

} // namespace vemo

namespace VemoProjectLib {

IXmdxDataStream* BILLAPI_NewXmdxDataStream(int mode)
{
    if (mode != 0 && mode != 1)
        return nullptr;
    return new (std::nothrow) vemo::CXmdxDataStream(mode);
}

} // namespace VemoProjectLib
