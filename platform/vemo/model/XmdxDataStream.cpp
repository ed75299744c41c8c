#include "BillNodeBase.h"
#include "LoadBuffer.h"
#include "NodeXml.h"

#include "vemo/model/BillApi.h"

#include "tessel/Reasons.h"
#include "tessel/RegularFile.h"
#include "tessel/Utf8.h"
#include "tessel/HostPath.h"
#include "tessel/XmlSafety.h"
#include "tessel/XmlSafetyInplace.h"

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
        if (const auto* node = dynamic_cast<const CNode*>(component)) {
            m_data = node->Clone();
            return true;
        }
        // A component of another library: through its XML form.
        tessel::access::CXmlDocument document;
        tessel::access::CXmlElement root = document.CreateRoot(L"Data");
        if (!component->WriteToElement(root))
            return Fail(L"组件不能写出数据");
        m_data = FromElement(root);
        return true;
    }

    // A file holds one component: its document element is named as that component's
    // element in a project file. Anything else (a whole project, an unknown element) is
    // refused here, before a caller clears the component it means to fill.
    //
    // The file is parsed in place and its elements checked while they become nodes (as
    // a project opens); a refusal's reason is the checked loader's, read again.
    bool OpenFile(const std::wstring& path) override
    {
        m_error.clear();
        m_data.reset();
        m_fromFile = false;
        const std::string posix = tessel::path::ToPosix(path);
        CLoadBuffer buffer;
        pugi::xml_document document;
        std::wstring reason;
        if (!buffer.ReadFile(posix) || !tessel::xml::ParseCheckedInplace(document, buffer.data(), buffer.size(), reason))
            return Refuse(path, posix);
        const pugi::xml_node root = document.document_element();
        const std::string name = root.name();
        m_data = TakeFromPugi(document, &buffer, true);
        if (!m_data)
            return Refuse(path, posix);
        if (!IsComponentElement(name.c_str())) {
            m_data.reset();
            return Fail(L"工程数据文件 " + path + L" 不是单个组件的模板文件（文档元素为 " + FromStore(name) + L"）");
        }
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
            // The data go into the component: a stream is read once.
            node->TakeFrom(*m_data);
            m_data.reset();
            m_fromFile = false;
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

    // The checked loader's reason for refusing the file.
    bool Refuse(const std::wstring& path, const std::string& posix)
    {
        m_data.reset();
        pugi::xml_document document;
        std::wstring reason;
        if (tessel::xml::LoadFileChecked(document, posix, reason))
            reason = L"the file changed while it was read";
        // The path is named once, in front.
        const std::wstring named = tessel::text::FromUtf8(posix) + L": ";
        if (reason.compare(0, named.size(), named) == 0)
            reason.erase(0, named.size());
        const std::wstring told = tessel::text::ReasonForUser(reason);
        tessel::file::NoteUnusableFile(posix, told);
        return Fail(L"无法读取工程数据文件：" + path + L"（" + told + L"）");
    }

    // True when the document element is one the model makes a component of.
    static bool IsComponentElement(const char* name)
    {
        const std::unique_ptr<CNode> probe = CreateNode(std::string_view(name));
        return dynamic_cast<const VemoProjectLib::IXmdxComponent*>(probe.get()) != nullptr;
    }

    int m_mode;
    std::unique_ptr<CNode> m_data;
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
