// The headless run of qxhost new: the wizard in its real container, driven from its
// first page to Finish through the platform's driver (corvid/WizardDriver.h) as the
// options ask, with every stop explained in one sentence.

#include "NewCommand.h"

#include "../UserText.h"

#include "corvid/BundleContext.h"
#include "corvid/WizardDialog.h"
#include "corvid/WizardDriver.h"
#include "qxservices/FileDialogService.h"
#include "rcp/wizard/IWizardPage.h"
#include "tessel/HostPath.h"

#include <QComboBox>

#include <cctype>
#include <set>

#include <sys/stat.h>

namespace qxhost::newcmd {

namespace {

using rcp::Interface::IWizardPage;

std::wstring Items(QComboBox* combo)
{
    std::wstring items;
    for (const std::wstring& item : corvid::WizardDriver::items(combo))
        items += (items.empty() ? L"" : L"、") + (item.empty() ? std::wstring(L"（空）") : item);
    return items.empty() ? L"（列表为空）" : items;
}

std::string PictureName(int number, const std::wstring& pageName)
{
    std::string name;
    for (char c : tessel::text::ToUtf8(pageName)) {
        const unsigned char u = static_cast<unsigned char>(c);
        name += (u < 0x80 && !std::isalnum(u) && c != '-' && c != '_') ? '_' : c;
    }
    while (!name.empty() && name.front() == '_')
        name.erase(name.begin());
    const std::string prefix = (number < 10 ? "0" : "") + std::to_string(number) + "-";
    return prefix + (name.empty() ? std::string("page") : name) + ".png";
}

class HeadlessRun {
public:
    HeadlessRun(NewRequest& request, corvid::WizardDialog& dialog, rcp::wizard::DialogSettings& settings,
                std::string typedTarget)
        : m_request(request), m_dialog(dialog), m_driver(dialog, settings), m_typedTarget(std::move(typedTarget))
    {
        for (const auto& set : request.sets)
            m_unset.push_back(set.first);
    }

    // Goes from the first page to Finish; false after printing why.
    bool Run(const corvid::ModalAnswerer& answerer)
    {
        // A wizard without pages (a user template's) needs only the host's name and
        // folder: it is finished at once.
        if (!m_dialog.currentPage()) {
            if (!AllUsed())
                return false;
            if (!m_dialog.pressFinish() || !m_dialog.isFinished())
                return Failed(AppearedMeanwhile() ? ExistsSentence(m_typedTarget) : L"未能新建工程（原因见上面的消息）");
            return true;
        }
        using corvid::WizardButton;
        for (int picture = 1; picture < 100; ++picture) {
            IWizardPage* page = m_dialog.currentPage();
            if (!page || !m_dialog.currentPageWidget())
                return Failed(L"向导没有可显示的页");
            if (!ChooseStage() || !Import() || !SetValues())
                return false;
            if (m_request.screenshots && !Picture(picture, *page))
                return false;
            if (m_dialog.buttonState(WizardButton::Next).visible && m_dialog.buttonState(WizardButton::Next).enabled) {
                m_dialog.pressNext();
                if (m_dialog.currentPage() == page)
                    return Refused(*page, answerer);
                continue;
            }
            if (!AllUsed())
                return false;
            if (!m_dialog.pressFinish())
                return Refused(*page, answerer);
            if (!m_dialog.isFinished())
                return Failed(AppearedMeanwhile() ? ExistsSentence(m_typedTarget) : L"未能新建工程（原因见上面的消息）");
            return true;
        }
        return Failed(L"向导的页数过多，未能走到完成");
    }

private:
    // Without --force the target did not exist when the run started and may not be
    // replaced (the file layer refuses it): a file there now appeared meanwhile, and is
    // why the creation failed.
    bool AppearedMeanwhile() const
    {
        struct stat st {};
        return !m_request.force && ::lstat(m_typedTarget.c_str(), &st) == 0;
    }

    bool Failed(const std::wstring& sentence)
    {
        Fail(sentence);
        return false;
    }

    bool Refused(IWizardPage& page, const corvid::ModalAnswerer& answerer)
    {
        if (AppearedMeanwhile())
            return Failed(ExistsSentence(m_typedTarget));
        std::wstring title = page.getTitle();
        while (!title.empty() && title.front() == L' ')
            title.erase(title.begin());
        std::wstring reason;
        switch (answerer.problem()) {
        case corvid::ModalAnswerer::Problem::WrongPassword: reason = L"密码不正确"; break;
        case corvid::ModalAnswerer::Problem::PasswordNeeded: reason = L"导入的文件要求输入密码（用 --password 给出）"; break;
        case corvid::ModalAnswerer::Problem::None: reason = L"原因见上面的消息"; break;
        }
        return Failed(L"向导停在“" + (title.empty() ? page.getName() : title) + L"”页，未能继续（" + reason + L"）");
    }

    // The stage's radio, on the first page that offers stages.
    bool ChooseStage()
    {
        if (!m_request.stage || m_stageChosen)
            return true;
        const std::vector<std::wstring> offered = m_driver.offeredStages();
        if (offered.empty())
            return true;
        if (!m_driver.chooseStage(*m_request.stage)) {
            std::wstring list;
            for (const std::wstring& stage : offered)
                list += (list.empty() ? L"" : L"、") + stage;
            return Failed(L"此向导不提供新建阶段 " + *m_request.stage + L"（可选：" + list + L"）");
        }
        m_stageChosen = true;
        return true;
    }

    // The import file, through the browse button of the page that asks for it: the
    // host's file dialog answers it.
    bool Import()
    {
        if (!m_request.import || m_imported || !m_stageChosen || !m_driver.canBrowse())
            return true;
        const auto files = qxservices::CQxFileDialogService::Registered(corvid::BundleContext::Host());
        if (!files)
            return Failed(L"主机没有文件对话框服务，不能导入");
        files->AnswerDuring(tessel::path::FromPosix(Absolute(*m_request.import)), [this] { m_driver.pressBrowse(); });
        m_imported = true;
        return true;
    }

    bool SetValues()
    {
        m_driver.chooseFirstWhereEmpty();
        if (!SetAskedValues())
            return false;
        m_driver.chooseFirstWhereEmpty();
        return true;
    }

    bool SetAskedValues()
    {
        const std::vector<corvid::LabelledList> lists = m_driver.lists();
        std::vector<std::wstring> left;
        // What was named, in the order named: a later pick may undo an earlier one (a
        // location on a plateau clears the altitude of a plain), so each is made again.
        std::vector<std::pair<QComboBox*, std::wstring>> named;
        for (const std::wstring& key : m_unset) {
            QComboBox* combo = nullptr;
            for (const corvid::LabelledList& entry : lists)
                if (corvid::FoldedForMatching(entry.label) == corvid::FoldedForMatching(key))
                    combo = entry.list;
            if (!combo)
                combo = m_driver.listWritingKey(key, lists);
            if (!combo) {
                left.push_back(key);
                continue;
            }
            const std::wstring value = Value(key);
            const int index = corvid::WizardDriver::findItem(combo, value);
            if (index < 0 && !combo->isEditable())
                return Failed(L"“" + key + L"”没有可选的 " + value + L"（可选：" + Items(combo) + L"）");
            if (!combo->isEnabled() && !Shows(combo, value))
                return Failed(L"“" + key + L"”在此页不可更改（现为 " + combo->currentText().toStdWString() + L"）");
            if (combo->isEnabled())
                Choose(combo, value);
            named.emplace_back(combo, value);
        }
        for (const auto& [combo, value] : named)
            if (combo->isEnabled() && !Shows(combo, value))
                Choose(combo, value);
        for (const corvid::LabelledList& entry : lists)
            if (!entry.label.empty())
                m_seenKeys.insert(entry.label);
        m_unset = left;
        return true;
    }

    // Whether the list shows what was named: the item findItem finds, or the typed text.
    static bool Shows(QComboBox* combo, const std::wstring& value)
    {
        const int index = corvid::WizardDriver::findItem(combo, value);
        if (combo->isEditable())
            return combo->currentText() == (index >= 0 ? combo->itemText(index) : QString::fromStdWString(value));
        return index >= 0 && combo->currentIndex() == index;
    }

    // The item written so (or typed into an editable list), as the user chooses it.
    static void Choose(QComboBox* combo, const std::wstring& value)
    {
        const int index = corvid::WizardDriver::findItem(combo, value);
        if (index >= 0)
            corvid::WizardDriver::pick(combo, index);
        else
            corvid::WizardDriver::type(combo, value);
    }

    std::wstring Value(const std::wstring& key) const
    {
        for (const auto& set : m_request.sets)
            if (set.first == key)
                return set.second;
        return std::wstring();
    }

    bool Picture(int number, IWizardPage& page)
    {
        const std::string path = *m_request.screenshots + "/" + PictureName(number, page.getName());
        std::wstring error;
        if (!m_dialog.saveScreenshot(path, error))
            return Failed(L"无法保存向导页的图片 " + W(path) + L"（" + error + L"）");
        return true;
    }

    // Every choice asked for was made before the wizard finishes.
    bool AllUsed()
    {
        if (m_request.stage && !m_stageChosen)
            return Failed(L"此向导没有选择新建阶段的页，不能用 --stage");
        if (m_request.import && !m_imported)
            return Failed(L"此向导没有导入文件的页，不能用 --import");
        if (!m_unset.empty()) {
            std::wstring keys;
            for (const std::wstring& key : m_seenKeys)
                keys += (keys.empty() ? L"" : L"、") + key;
            return Failed(L"向导的页上没有“" + m_unset.front() + L"”（可设置：" + (keys.empty() ? L"无" : keys) + L"）");
        }
        return true;
    }

    NewRequest& m_request;
    corvid::WizardDialog& m_dialog;
    corvid::WizardDriver m_driver;
    std::string m_typedTarget;
    std::vector<std::wstring> m_unset;
    std::set<std::wstring> m_seenKeys;
    bool m_stageChosen = false;
    bool m_imported = false;
};

} // namespace

std::wstring ExistsSentence(const std::string& target)
{
    return L"工程文件已存在：" + W(target) + L"（要替换它请加 --force）";
}

bool RunHeadless(NewRequest& request, corvid::WizardDialog& dialog, rcp::wizard::DialogSettings& settings,
                 const std::string& typedTarget, const std::optional<std::wstring>& password)
{
    corvid::ModalAnswerer::Options options;
    options.password = password;
    options.closedUnanswered = [](const std::wstring& title) { Warn(L"关闭了无人应答的窗口：" + title); };
    corvid::ModalAnswerer answerer(std::move(options));
    HeadlessRun run(request, dialog, settings, typedTarget);
    return run.Run(answerer);
}

} // namespace qxhost::newcmd
