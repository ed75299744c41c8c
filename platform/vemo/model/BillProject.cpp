#include "BillProject.h"

#include "LoadBuffer.h"
#include "NodeReader.h"
#include "Password.h"

#include "vemo/ProjectFileForm.h"
#include "vemo/ProjectRegistry.h"

#include "vemo/common/FileVersionInfo.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"

#include "tessel/AtomicFile.h"
#include "tessel/LibToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/Reasons.h"
#include "tessel/RegularFile.h"
#include "tessel/Utf8.h"
#include "tessel/XmlSafety.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <ctime>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vemo {

namespace {

std::atomic<int> g_projectCount{0};

std::wstring Today()
{
    const tessel::commkit::CDate date = tessel::commkit::CLibToolkit::GetLocalDate();
    return std::to_wstring(date.year) + L"-" + std::to_wstring(date.month) + L"-" + std::to_wstring(date.day);
}

std::wstring ErrnoText(int error)
{
    return tessel::text::ErrnoReason(error);
}

std::wstring NotRegularText(tessel::file::FileKind kind)
{
    return L"这是" + tessel::file::KindText(kind) + L"，不是普通文件";
}

std::wstring UnrepresentableName()
{
    return L"文件名含有不是 UTF-8 的字节或反斜杠，无法原样使用这个名称";
}

// Why the checked loader refuses the file, read again from its start: the reader has
// decoded the bytes in place. Without a reason of the checked loader's (the file changed
// in between), the reader's own.
std::wstring ReasonFromStart(int fd, const ReadResult& read, bool& overBudget, tessel::xml::RefusalStage& stage)
{
    overBudget = read.overBudget;
    stage = tessel::xml::RefusalStage::Element;
    std::wstring reason;
    CLoadBuffer buffer;
    int error = 0;
    if (::lseek(fd, 0, SEEK_SET) == 0 && buffer.Read(fd, error)) {
        const tessel::xml::RefusalStage found =
            tessel::xml::ExplainRefusal(std::string_view(buffer.data(), buffer.size()), reason, &overBudget);
        if (found != tessel::xml::RefusalStage::None) {
            stage = found;
            return reason;
        }
    }
    return tessel::text::FromUtf8(read.fault ? read.fault : "the file changed while it was read");
}

// "3,221,225,472 字节，最多 268,435,456 字节": the size of a file too large to open.
std::wstring TooLargeText(int fd)
{
    struct stat st {};
    const std::wstring size = ::fstat(fd, &st) == 0 ? std::to_wstring(st.st_size) + L" 字节，" : std::wstring();
    return size + L"最多 " + std::to_wstring(tessel::xml::kMaxXmlBytes) + L" 字节";
}

// A text from the file for a message: at most 32 characters.
std::wstring Shown(std::string_view text)
{
    std::wstring wide = tessel::text::FromUtf8(text);
    if (wide.size() > 32)
        wide = wide.substr(0, 32) + L"…";
    return wide;
}

} // namespace

bool ParseFormatVersion(std::string_view text, int& version)
{
    if (text.empty())
        return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Saturates: every larger number is newer than any format.
        value = std::min<long long>(value * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    version = static_cast<int>(value);
    return true;
}

CProjectRoot* MakeProjectRoot(CNodeStore& store, bool standard)
{
    auto* root = static_cast<CProjectRoot*>(CreateNode(store, names::BillProject()));
    root->SetIntAttr(names::FormatVersion(), kFormatVersion);
    EnsureStructure(*root);
    if (!standard)
        return root;

    auto* tables = static_cast<CTables*>(root->FindChild(names::Tables()));
    for (unsigned kind : VemoProjectLib::GetbpBillItemTypeEnumDefines()) {
        CNode* layer = static_cast<CItemLayer*>(tables->AddItemLayer(kind));
        layer->SetWAttr(names::Name(), VemoProjectLib::bpBillItemTypeEnumToText(kind));
    }
    for (unsigned bit = 0; bit < 32; ++bit) {
        const std::wstring& text = VemoProjectLib::bpBillItemCostTypeEnumToText(1u << bit);
        if (text.empty())
            continue;
        CNode* table = static_cast<CCostTable*>(tables->AddCostTable(1u << bit));
        table->SetWAttr(names::Name(), text);
    }
    tables->EnsureChild(names::SurveyFeeTable())->SetWAttr(names::Name(), L"勘察费");
    tables->EnsureChild(names::DesignFeeTable())->SetWAttr(names::Name(), L"设计费");
    tables->EnsureChild(names::SupervisionFeeTable())->SetWAttr(names::Name(), L"监理费");

    auto* common = static_cast<CCommonPart*>(root->FindChild(names::CommonPart()));
    auto* info = static_cast<CProjectInfo*>(common->GetProjectInfo());
    info->GetCalcComponents();
    info->EnsureChild(names::LoanInterestTable())->EnsureChild(names::FormulaData())->SetWAttr(names::Name(), L"建设期贷款利息");

    auto* fees = static_cast<CFeeTables*>(root->FindChild(names::FeeTables()));
    VemoProjectLib::IReckonTableCollection* collection = fees->GetFeeTables();
    using namespace VemoProjectLib;
    static const std::pair<int, const wchar_t*> analysisNames[] = {
        {kAnalysisBuilding, L"建筑工程"}, {kAnalysisInstall, L"安装工程"}, {kAnalysisLine, L"线路工程"},
        {kAnalysisDemolish, L"拆除工程"}, {kAnalysisDebrisBuilding, L"余物清理建筑"},
        {kAnalysisDebrisInstall, L"余物清理安装"}, {kAnalysisDebris, L"余物清理"}, {kAnalysisDaywork, L"计日工"},
        {kAnalysisComponent, L"组合件"}, {kAnalysisRecovery, L"拆除回收"}};
    for (const auto& [type, name] : analysisNames)
        collection->SetAnalysisTypeName(type, name);
    return root;
}

void EnsureStructure(CProjectRoot& root)
{
    CNode* common = root.EnsureChild(names::CommonPart());
    common->EnsureChild(names::ProjectInfo());
    common->EnsureChild(names::ParameterTable());
    root.EnsureChild(names::ParameterResources());
    root.EnsureChild(names::Tables());
    root.EnsureChild(names::FeeTables())->EnsureChild(names::ReckonTables());
    root.EnsureChild(names::FeeSetLibrary());
    root.EnsureChild(names::EditState());
    root.EnsureChild(names::FreeReports());
    root.EnsureChild(names::DataEntries());
}

CBillProject::CBillProject() : m_store(CNodeStore::Create()), m_root(MakeProjectRoot(*m_store, true)), m_number(++g_projectCount)
{
}

CBillProject::~CBillProject() { UnregisterOpenProject(this); }

void CBillProject::Release()
{
    Close();
    delete this;
}

template <class I>
I* CBillProject::Part(Name name)
{
    return As<I>(m_root->EnsureChild(name));
}

void CBillProject::ReplaceRoot(std::shared_ptr<CNodeStore> store, CProjectRoot* root)
{
    // The new store never reaches the old one otherwise: keeping it cannot fail.
    store->Keep(m_store);
    m_store = std::move(store);
    m_root = root;
}

void CBillProject::ReplaceWithEmpty()
{
    std::shared_ptr<CNodeStore> store = CNodeStore::Create();
    CProjectRoot* root = MakeProjectRoot(*store, false);
    ReplaceRoot(std::move(store), root);
}

bool CBillProject::Fail(std::wstring message)
{
    m_error = std::move(message);
    return false;
}

bool CBillProject::Open(const std::wstring& path, const std::wstring& password, int mode)
{
    return LoadProject(path, password, mode);
}

bool CBillProject::LoadProject(const std::wstring& path, const std::wstring& password, int mode)
{
    // Running out of memory fails the open like any other reason; what was built so far
    // has been freed by then, so the empty project and the message fit.
    try {
        return Load(path, password, mode);
    } catch (const std::bad_alloc&) {
        Close();
        try {
            ReplaceWithEmpty();
        } catch (const std::bad_alloc&) {
        }
        return Fail(L"内存不足，无法打开工程文件：" + path);
    }
}

bool CBillProject::Load(const std::wstring& path, const std::wstring& password, int mode)
{
    Close();
    m_error.clear();
    auto failEmpty = [this](std::wstring message) {
        ReplaceWithEmpty();
        return Fail(std::move(message));
    };
    if (mode != 0 && mode != 1)
        return failEmpty(L"打开方式无效：" + std::to_wstring(mode));
    if (path.empty())
        return failEmpty(L"没有给出工程文件路径");
    if (!tessel::path::IsRepresentable(path))
        return failEmpty(L"不能打开工程文件：" + path + L"（" + UnrepresentableName() + L"）");
    const std::string posix = tessel::path::ToPosix(path);
    CFileLock lock;
    switch (lock.Acquire(posix, mode == 1)) {
    case CFileLock::Result::Locked:
        break;
    case CFileLock::Result::Missing:
        return failEmpty(L"工程文件不存在：" + path);
    case CFileLock::Result::InUse:
        return failEmpty(L"工程文件正被占用：" + path);
    case CFileLock::Result::NotRegular:
        return failEmpty(L"不能打开工程文件：" + path + L"（" + NotRegularText(lock.Kind()) + L"）");
    case CFileLock::Result::Failed:
        return failEmpty(L"无法打开工程文件：" + path + L"（" + ErrnoText(lock.LastErrno()) + L"）");
    }

    // The file's bytes become the tree in one pass; its texts point into the pages read,
    // which the new store keeps.
    std::shared_ptr<CNodeStore> store = CNodeStore::Create();
    CProjectRoot* loaded = nullptr;
    {
        auto buffer = std::make_unique<CLoadBuffer>();
        int error = 0;
        if (!buffer->Read(lock.Descriptor(), error)) {
            if (error == EFBIG)
                return failEmpty(L"工程文件太大，无法打开：" + path + L"（" + TooLargeText(lock.Descriptor()) + L"）");
            return failEmpty(L"无法读取工程文件：" + path + L"（" + ErrnoText(error) + L"）");
        }
        // Before the reader decodes the bytes in place.
        const std::string_view bytes(buffer->data(), buffer->size());
        const bool project = StartsAsBillProject(bytes);
        if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
            return failEmpty(L"工程文件已损坏：" + path + L"（文件是空的，没有内容）");
        const ReadResult read = ReadNodes(std::move(buffer), *store);
        if (!read.root) {
            bool overBudget = false;
            tessel::xml::RefusalStage stage = tessel::xml::RefusalStage::None;
            const std::wstring reason = tessel::text::ReasonForUser(ReasonFromStart(lock.Descriptor(), read, overBudget, stage));
            if (overBudget)
                return failEmpty(L"工程文件太大，无法打开：" + path + L"（" + reason + L"）");
            // A file that does not even start as a project is no damaged project; a
            // refused element is always a damaged one.
            const bool damaged = project || stage == tessel::xml::RefusalStage::Element;
            return failEmpty((damaged ? L"工程文件已损坏：" : L"不是工程文件：") + path + L"（" + reason + L"）");
        }
        // The document element and the version decide whether the file may be opened,
        // after every check of the bytes and the elements.
        CNode* element = read.root;
        if (element->GetNameAtom() != names::BillProject())
            return failEmpty(L"不是清单工程文件：" + path + L"（根元素为 " + Shown(element->GetElementName()) +
                             L"，应为 BillProject）");
        if (const Text* attribute = element->FindAttr(names::FormatVersion())) {
            // A text that is not a version number refuses the file, never reads as a default.
            const std::string_view text = *attribute;
            int version = kFormatVersion;
            if (!ParseFormatVersion(text, version))
                return failEmpty(L"工程文件的格式版本“" + Shown(text) + L"”不是版本号：" + path);
            if (version > kFormatVersion)
                return failEmpty(L"工程文件格式版本 " + Shown(text) + L" 高于本软件支持的版本：" + path);
        }
        loaded = static_cast<CProjectRoot*>(element);
    }
    EnsureStructure(*loaded);

    if (!password.empty()) {
        auto* info = static_cast<CProjectInfo*>(
            static_cast<CCommonPart*>(loaded->FindChild(names::CommonPart()))->GetProjectInfo());
        const std::string typed = ToStore(password);
        auto matches = [&](int item) {
            CNode* entry = info->FindItem(ToStore(VemoProjectLib::ProjectInfoEnumToText(item)));
            const std::string verifier(entry ? entry->Attr(names::Value()) : std::string_view());
            return !verifier.empty() && password::Verify(verifier, typed);
        };
        auto isSet = [&](int item) {
            CNode* entry = info->FindItem(ToStore(VemoProjectLib::ProjectInfoEnumToText(item)));
            return entry && !entry->Attr(names::Value()).empty();
        };
        const bool anySet = isSet(117) || (mode == 0 && isSet(118));
        if (anySet && !matches(117) && !(mode == 0 && matches(118)))
            return failEmpty(L"工程密码不正确：" + path);
    }

    ReplaceRoot(std::move(store), loaded);
    // The lock moves with its descriptor.
    m_lock.Swap(lock);
    m_path = path;
    m_mode = mode;
    m_open = true;
    RegisterOpenProject(this);
    return true;
}

bool CBillProject::SaveAs(const std::wstring& path)
{
    // The old file stays whole: nothing is written before the text is complete.
    try {
        return Write(path);
    } catch (const std::bad_alloc&) {
        return Fail(L"内存不足，无法保存工程：" + (path.empty() ? m_path : path));
    }
}

bool CBillProject::Write(const std::wstring& path)
{
    m_error.clear();
    const std::wstring target = path.empty() ? (m_open ? m_path : std::wstring()) : path;
    if (target.empty())
        return Fail(L"工程没有文件，请给出保存路径");
    if (!tessel::path::IsRepresentable(target))
        return Fail(L"不能保存工程：" + target + L"（" + UnrepresentableName() + L"）");
    const std::string posix = tessel::path::ToPosix(target);
    // The project's own file, also when named another way.
    const bool ownFile = m_open && (target == m_path || m_lock.Names(posix));
    if (ownFile && m_mode == 0)
        return Fail(L"工程以只读方式打开，不能保存：" + target);

    bool prepared = false;
    bool written = false;
    // Another file may take a missing target's place before the rename: the write then
    // refuses to replace it and the target is examined again.
    for (int attempt = 0; attempt < 4 && !written; ++attempt) {
        // The target is held from here to the rename: nobody opens it as a project in
        // between and then loses what this save writes over it.
        CFileLock targetLock;
        const CFileLock* held = &m_lock;
        bool overwrite = true;
        if (!ownFile) {
            held = &targetLock;
            switch (targetLock.Acquire(posix, true)) {
            case CFileLock::Result::Locked:
                break;
            case CFileLock::Result::Missing:
                overwrite = false;
                break;
            case CFileLock::Result::InUse:
                return Fail(L"目标文件正被占用：" + target);
            case CFileLock::Result::NotRegular:
                return Fail(L"不能保存工程：" + target + L"（" + NotRegularText(targetLock.Kind()) + L"）");
            case CFileLock::Result::Failed:
                return Fail(L"无法打开目标文件：" + target + L"（" + ErrnoText(targetLock.LastErrno()) + L"）");
            }
        } else if (!m_lock.Names(posix)) {
            struct stat st {};
            if (::stat(posix.c_str(), &st) == 0)
                return Fail(L"工程文件在打开后被其它程序替换了，为免覆盖它的内容，没有保存：" + target);
            overwrite = false; // removed meanwhile: written anew
        }
        if (overwrite) {
            struct stat st {};
            if (::fstat(held->Descriptor(), &st) == 0 && st.st_nlink > 1)
                return Fail(L"工程文件另有硬链接（共 " + std::to_wstring(st.st_nlink)
                            + L" 个名称），保存会换掉这一个名称下的文件而其它名称仍是旧内容，因此没有保存：" + target);
        }

        if (!prepared) {
            auto* common = static_cast<CCommonPart*>(m_root->EnsureChild(names::CommonPart()));
            auto* info = static_cast<CProjectInfo*>(common->GetProjectInfo());
            if (m_stampVersion) {
                CFileVersionInfo version;
                version.Create();
                info->PutRaw(ToStore(VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoSavedVersion)), ToStore(version.GetFileVersion()));
            }
            m_root->SetIntAttr(names::FormatVersion(), kFormatVersion);
            if (TooDeepToWrite(*m_root))
                return Fail(L"工程结构嵌套过深（超过 " + std::to_wstring(kMaxWriteDepth) + L" 层），不能保存");
            prepared = true;
        }

        // The text goes to the file as it is made: a large project is never held twice.
        int lockedFd = -1;
        std::wstring reason;
        const tessel::file::LockedWrite outcome = tessel::file::WriteFileLockedPieces(
            posix, [this](const std::function<bool(std::string_view)>& write) { return WriteDocument(*m_root, write); },
            overwrite, lockedFd, reason);
        if (lockedFd >= 0) {
            // The new file is in place, locked since before the rename: the project
            // holds it from now on.
            m_lock.Adopt(lockedFd);
            m_path = target;
            m_mode = 1;
            m_open = true;
            RegisterOpenProject(this);
        }
        if (outcome == tessel::file::LockedWrite::TargetExists)
            continue;
        if (outcome == tessel::file::LockedWrite::Failed)
            return Fail(L"保存工程失败：" + target + L"（" + tessel::text::ReasonForUser(reason) + L"）");
        written = true;
    }
    if (!written)
        return Fail(L"目标文件正被占用：" + target);
    return true;
}

void CBillProject::Close()
{
    UnregisterOpenProject(this);
    m_lock.Release();
    m_open = false;
    m_path.clear();
}

VemoProjectLib::IEditState* CBillProject::GetEditState() { return Part<VemoProjectLib::IEditState>(names::EditState()); }
VemoProjectLib::IFreeReportList* CBillProject::GetFreeReports()
{
    return Part<VemoProjectLib::IFreeReportList>(names::FreeReports());
}
VemoProjectLib::IBillCommonPart* CBillProject::GetCommonPart()
{
    return Part<VemoProjectLib::IBillCommonPart>(names::CommonPart());
}
std::wstring CBillProject::GetProjectKey() const { return L"QxVemoProject#" + std::to_wstring(m_number); }
VemoProjectLib::IFeeSetLibrary* CBillProject::GetFeeSetLibrary()
{
    return Part<VemoProjectLib::IFeeSetLibrary>(names::FeeSetLibrary());
}
VemoProjectLib::ITableContainer* CBillProject::GetTableContainer()
{
    return Part<VemoProjectLib::ITableContainer>(names::Tables());
}
VemoProjectLib::IFeeTableContainer* CBillProject::GetFeeTableContainer()
{
    return Part<VemoProjectLib::IFeeTableContainer>(names::FeeTables());
}
VemoProjectLib::IParameterResources* CBillProject::GetParameterResources()
{
    return Part<VemoProjectLib::IParameterResources>(names::ParameterResources());
}
VemoProjectLib::IDataEntries* CBillProject::GetDataEntries()
{
    return Part<VemoProjectLib::IDataEntries>(names::DataEntries());
}

void CBillProject::FinishEdit()
{
    GetCommonPart()->GetProjectInfo()->SetInfo(VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoModifiedDate), Today(), std::wstring());
}

bool CBillProject::IsRestricted() const
{
    return m_root->BoolAttr(names::Restricted());
}

} // namespace vemo
