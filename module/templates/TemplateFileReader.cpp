#include "templates/TemplateFileReader.h"

#include "tessel/Exception.h"
#include "tessel/Log.h"
#include "vemo/common/XmdxDocument.h"
#include "vemo/model/BillApi.h"

#include <exception>
#include <memory>
#include <new>

namespace {

using tessel::commkit::CBLog;
using VemoProjectLib::IXmdxDataStream;

struct StreamDeleter {
    void operator()(IXmdxDataStream* stream) const
    {
        if (stream)
            stream->Destroy();
    }
};
using StreamPtr = std::unique_ptr<IXmdxDataStream, StreamDeleter>;

} // namespace

bool ReadTemplateStream(VemoProjectLib::IXmdxComponent& component, const std::wstring& path, bool clearFirst)
{
    StreamPtr stream(VemoProjectLib::BILLAPI_NewXmdxDataStream(0));
    if (!stream)
        throw std::bad_alloc();
    if (!stream->OpenFile(path)) {
        CBLog::WriteLog(0, path + L"未读入：" + stream->GetLastError());
        return false;
    }
    if (!clearFirst) {
        if (stream->ReadObject(&component))
            return true;
        CBLog::WriteLog(0, path + L"未读入：" + stream->GetLastError());
        return false;
    }
    // The stream checks the file against the component only when it reads; a refused
    // file must not leave the component emptied, so keep what it holds.
    StreamPtr backup(VemoProjectLib::BILLAPI_NewXmdxDataStream(1));
    if (!backup || !backup->AttachData(&component))
        throw tessel::Exception(L"不能保存模板读入前的数据");
    component.Clear();
    if (stream->ReadObject(&component))
        return true;
    const std::wstring reason = stream->GetLastError();
    if (!backup->ReadObject(&component))
        throw tessel::Exception(L"模板未读入，原有数据也无法恢复：" + reason);
    CBLog::WriteLog(0, path + L"未读入：" + reason);
    return false;
}

bool ReadTemplateDocument(VemoProjectLib::IXmdxComponent& component, const std::wstring& path,
                          const std::wstring& element, std::wstring& error)
{
    KoCommonLib::CXmdxDocument document;
    if (!document.LoadFile(path)) {
        error = TemplateFailure(path, document.GetLastError());
        return false;
    }
    const tessel::access::CXmlElement root = document.GetRoot();
    if (root.GetElementName() != element) {
        error = TemplateFailure(path, L"文档元素是“" + root.GetElementName() + L"”，应为“" + element + L"”");
        return false;
    }
    if (!component.ReadFromElement(root)) {
        error = TemplateFailure(path, L"数据不能读入");
        return false;
    }
    return true;
}

std::wstring TemplateFailure(const std::wstring& path, const std::wstring& what)
{
    return L"模板文件“" + path + L"”读入失败：" + what;
}

bool GuardBuildCatch(const std::wstring& path, std::wstring& error, std::exception_ptr thrown) noexcept
{
    try {
        std::wstring what;
        try {
            std::rethrow_exception(thrown);
        } catch (const tessel::Exception& e) {
            what = e.GetMessage();
        } catch (const std::bad_alloc&) {
            what = L"内存不足";
        } catch (...) {
            what = L"发生异常";
        }
        error = TemplateFailure(path, what);
        CBLog::WriteLog(0, error);
    } catch (...) {
        // Out of memory while reporting: the run still stops.
    }
    return false;
}
