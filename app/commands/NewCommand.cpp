// qxhost new --wizard ID --name NAME --dir DIR [...]: runs the wizard of an entry of the
// new-project dialog as the host does, in its real container, either headless (the
// command chooses, presses Next and Finish and answers the windows) or in a window for
// a person (--gui). qxhost new --gui without --wizard opens the new-project dialog
// itself. Prints the path of the created project.

#include "../Command.h"
#include "../FileChecks.h"
#include "../GuiApplication.h"
#include "../HostSession.h"
#include "../UserText.h"
#include "ProjectView.h"

#include "corvid/BundleContext.h"
#include "corvid/GuiEnvironment.h"
#include "corvid/HostPaths.h"
#include "corvid/NewProjectDialog.h"
#include "corvid/NewWizards.h"
#include "corvid/ProjectNames.h"
#include "corvid/WizardDialog.h"
#include "qxservices/FileDialogService.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "services/IUserConfigService.h"
#include "tessel/AtomicFile.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cctype>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qxhost {

namespace {

using rcp::Interface::IWizardPage;

std::wstring W(const std::string& text)
{
    return tessel::text::FromUtf8(text);
}

std::wstring W(const QString& text)
{
    return text.toStdWString();
}

QString Q(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

// The stages of a new bill project and the radio that chooses each on a type page.
struct StageRadio {
    const wchar_t* stage;
    const wchar_t* radio;
};
constexpr StageRadio StageRadios[] = {
    {L"工程量清单", L"新建工程量清单"},
    {L"招标控制价", L"新建招标控制价"},
    {L"工程量清单导招标", L"导入工程量清单新建招标控制价"},
    {L"投标报价", L"新建投标报价"},
    {L"工程量清单导投标", L"导入工程量清单新建投标报价"},
};

bool IsImportStage(const std::wstring& stage)
{
    return stage == L"工程量清单导招标" || stage == L"工程量清单导投标";
}

std::wstring StageList()
{
    std::wstring list;
    for (const StageRadio& row : StageRadios)
        list += (list.empty() ? L"" : L"、") + std::wstring(row.stage);
    return list;
}

struct NewRequest {
    std::string wizardId;
    std::string name;
    std::string dir;
    std::optional<std::wstring> stage;
    std::optional<std::string> import;
    std::vector<std::pair<std::wstring, std::wstring>> sets;
    std::optional<std::string> password;
    std::optional<std::string> screenshots;
    bool gui = false;
    bool force = false;
};

int Misuse(const std::wstring& sentence)
{
    return Usage("new", sentence);
}

int Parse(const std::vector<std::string>& words, NewRequest& request)
{
    std::set<std::string> given;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!tessel::text::IsValidUtf8(word))
            return Misuse(L"参数不是有效的 UTF-8 文本");
        if (word == "--gui" || word == "--force") {
            (word == "--gui" ? request.gui : request.force) = true;
            continue;
        }
        static const std::set<std::string> valued = {"--wizard", "--name",     "--dir",        "--stage",
                                                     "--import", "--set",      "--password",   "--screenshots"};
        if (!valued.count(word))
            return Misuse((word.size() > 1 && word[0] == '-' ? L"未知选项 " : L"多余的参数 ") + W(word));
        if (i + 1 >= words.size() || words[i + 1].empty())
            return Misuse(L"选项 " + W(word) + L" 需要一个值");
        const std::string value = words[++i];
        if (!tessel::text::IsValidUtf8(value))
            return Misuse(L"选项 " + W(word) + L" 的值不是有效的 UTF-8 文本");
        if (word != "--set" && !given.insert(word).second)
            return Misuse(L"选项 " + W(word) + L" 只能给一次");
        if (word == "--wizard") {
            request.wizardId = value;
        } else if (word == "--name") {
            request.name = value;
        } else if (word == "--dir") {
            request.dir = value;
        } else if (word == "--stage") {
            request.stage = W(value);
        } else if (word == "--import") {
            request.import = value;
        } else if (word == "--password") {
            if (value != "-")
                if (const std::wstring problem = PasswordLengthProblem(value); !problem.empty())
                    return Misuse(L"--password 的" + problem);
            request.password = value;
        } else if (word == "--screenshots") {
            request.screenshots = value;
        } else {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
                return Misuse(L"--set 需要 名称=值：" + W(value));
            const std::wstring key = W(value.substr(0, equals));
            for (const auto& set : request.sets)
                if (set.first == key)
                    return Misuse(L"--set 的名称 " + key + L" 给了两次");
            request.sets.emplace_back(key, W(value.substr(equals + 1)));
        }
    }
    // --gui without --wizard opens the new-project dialog: --name and --dir only fill
    // its fields.
    const bool dialog = request.gui && request.wizardId.empty();
    if (request.wizardId.empty() && !dialog)
        return Misuse(L"缺少 --wizard（向导的标识见 qxhost wizards；只给 --gui 时打开新建工程对话框）");
    if (request.name.empty() && !dialog)
        return Misuse(L"缺少 --name（工程名称）");
    // The name and every path that goes into the request are checked in one place.
    if (!request.name.empty())
        if (std::wstring problem = ProjectNameProblem(W(request.name)); !problem.empty())
            return Misuse(problem);
    if (!request.dir.empty())
        if (std::wstring problem = RequestPathProblem(request.dir); !problem.empty())
            return Misuse(problem);
    if (request.import)
        if (std::wstring problem = RequestPathProblem(*request.import); !problem.empty())
            return Misuse(problem);
    if (request.gui) {
        if (request.stage || request.import || !request.sets.empty() || request.password || request.screenshots)
            return Misuse(L"--gui 由用户在窗口中选择，不能与 --stage、--import、--set、--password、--screenshots 同用");
        if (dialog && request.force)
            return Misuse(L"新建工程对话框在替换已有的工程文件前会询问，不用 --force");
        return ExitOk;
    }
    if (request.stage) {
        bool known = false;
        for (const StageRadio& row : StageRadios)
            known = known || *request.stage == row.stage;
        if (!known)
            return Misuse(L"未知的新建阶段 " + *request.stage + L"（可选：" + StageList() + L"）");
        if (IsImportStage(*request.stage) && !request.import)
            return Misuse(L"阶段 " + *request.stage + L" 需要 --import 给出工程量清单文件");
    }
    if (request.import && !(request.stage && IsImportStage(*request.stage)))
        return Misuse(L"--import 只用于导入工程量清单的阶段（工程量清单导招标、工程量清单导投标）");
    return ExitOk;
}

int CheckNew(const std::vector<std::string>& words)
{
    NewRequest request;
    if (int misuse = Parse(words, request); misuse != ExitOk)
        return misuse;
    // Refused before anything starts: no folder, configuration or log is touched.
    if (request.gui && DrawsUnseen()) {
        Fail(L"没有可显示窗口的窗口系统（DISPLAY 或 WAYLAND_DISPLAY），--gui 需要显示器");
        return ExitUsage;
    }
    return ExitOk;
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char buffer[4096];
    const char* cwd = ::getcwd(buffer, sizeof buffer);
    return cwd ? std::string(cwd) + "/" + path : path;
}

// Answers the modal windows the wizard opens while the command runs it: the password
// dialog (a window with a password field) gets the password once; a dialog that
// comes back after a wrong one, a password dialog when no password was given, and any
// other window that waits longer than the patience are closed, so the run never hangs.
// Message boxes need nothing: the command makes them print and answer at once
// (corvid::Answerer::Script).
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::optional<std::wstring> password) : m_password(std::move(password))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(20);
    }

    // Set while the dialog has been closed unanswered or the password was refused.
    std::wstring problem() const { return m_problem; }

private:
    // A modal window that only shows progress: no field to type in, no enabled push
    // button (the creation's progress dialog).
    static bool OnlyShowsProgress(QWidget* window)
    {
        if (!window->findChildren<QLineEdit*>().isEmpty())
            return false;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->isVisible() && button->isEnabled())
                return false;
        return true;
    }

    void Poll()
    {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        if (window != m_window) {
            m_window = window;
            m_since.start();
            m_typed = false;
        }
        QLineEdit* field = nullptr;
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->echoMode() != QLineEdit::Normal)
                field = edit;
        if (field) {
            if (m_typed || !m_password) {
                m_problem = m_password ? L"密码不正确" : L"导入的文件要求输入密码（用 --password 给出）";
                Close(window);
                return;
            }
            m_typed = true;
            field->setText(Q(*m_password));
            field->setFocus();
            QPointer<QWidget> target(window);
            // Queued: the answer may open a message box or end the dialog.
            QTimer::singleShot(0, window, [target] {
                if (!target)
                    return;
                for (QPushButton* button : target->findChildren<QPushButton*>())
                    if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                        button->click();
                        return;
                    }
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(target->focusWidget() ? target->focusWidget() : target.data(), &enter);
            });
            return;
        }
        if (!OnlyShowsProgress(window) && m_since.elapsed() > 30000) {
            Warn(L"关闭了无人应答的窗口：" + W(window->windowTitle()));
            Close(window);
        }
    }

    static void Close(QWidget* window)
    {
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, window, [target] {
            if (target)
                target->close();
        });
    }

    std::optional<std::wstring> m_password;
    QTimer m_timer;
    QPointer<QWidget> m_window;
    QElapsedTimer m_since;
    bool m_typed = false;
    std::wstring m_problem;
};

// A label's text as a key: without the mnemonic and the colon, "工程所在地：" -> "工程所在地".
std::wstring LabelKey(const QString& text)
{
    QString key = text;
    key.remove(QLatin1Char('&'));
    key = key.trimmed();
    while (key.endsWith(QChar(0xFF1A)) || key.endsWith(QLatin1Char(':')))
        key.chop(1);
    return W(key.trimmed());
}

// The drop-down lists the page shows, each with the key of its label: the nearest label
// on the same row that starts left of it.
std::vector<std::pair<std::wstring, QComboBox*>> LabelledCombos(QWidget* page)
{
    std::vector<std::pair<std::wstring, QComboBox*>> combos;
    const auto labels = page->findChildren<QLabel*>();
    for (QComboBox* combo : page->findChildren<QComboBox*>()) {
        if (!combo->isVisibleTo(page))
            continue;
        const QRect box(combo->mapTo(page, QPoint(0, 0)), combo->size());
        QLabel* best = nullptr;
        int bestLeft = -1;
        for (QLabel* label : labels) {
            if (!label->isVisibleTo(page) || LabelKey(label->text()).empty())
                continue;
            const QRect at(label->mapTo(page, QPoint(0, 0)), label->size());
            const int middle = at.center().y();
            if (at.left() < box.left() && middle >= box.top() - 4 && middle <= box.bottom() + 4 && at.left() > bestLeft) {
                best = label;
                bestLeft = at.left();
            }
        }
        combos.emplace_back(best ? LabelKey(best->text()) : std::wstring(), combo);
    }
    return combos;
}

std::wstring Items(QComboBox* combo)
{
    std::wstring items;
    for (int i = 0; i < combo->count(); ++i)
        items += (i ? L"、" : L"") + (combo->itemText(i).isEmpty() ? std::wstring(L"（空）") : W(combo->itemText(i)));
    return items.empty() ? L"（列表为空）" : items;
}

// The item the user meant: the one written exactly so, else the only one that differs
// in the kind of dash or in full-width and half-width forms; -1 for none.
int FindItem(QComboBox* combo, const std::wstring& value)
{
    if (const int exact = combo->findText(Q(value), Qt::MatchExactly); exact >= 0)
        return exact;
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (FoldedForMatching(W(combo->itemText(i))) == FoldedForMatching(value)) {
            if (found >= 0)
                return -1;
            found = i;
        }
    return found;
}

// Chooses the item as the user would: the page hears the pick.
void Pick(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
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
        : m_request(request), m_dialog(dialog), m_settings(settings), m_typedTarget(std::move(typedTarget))
    {
        for (const auto& set : request.sets)
            m_unset.push_back(set.first);
    }

    // Goes from the first page to Finish; false after printing why.
    bool Run(const ModalAnswerer& answerer)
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
        for (int picture = 1; picture < 100; ++picture) {
            IWizardPage* page = m_dialog.currentPage();
            QWidget* widget = m_dialog.currentPageWidget();
            if (!page || !widget)
                return Failed(L"向导没有可显示的页");
            if (!ChooseStage(widget) || !Import(widget) || !SetValues(*page, widget))
                return false;
            if (m_request.screenshots && !Picture(picture, *page))
                return false;
            if (m_dialog.buttonState(corvid::WizardButton::Next).visible && m_dialog.buttonState(corvid::WizardButton::Next).enabled) {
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

    static std::wstring ExistsSentence(const std::string& target)
    {
        return L"工程文件已存在：" + W(target) + L"（要替换它请加 --force）";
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

    bool Refused(IWizardPage& page, const ModalAnswerer& answerer)
    {
        if (AppearedMeanwhile())
            return Failed(ExistsSentence(m_typedTarget));
        std::wstring title = page.getTitle();
        while (!title.empty() && title.front() == L' ')
            title.erase(title.begin());
        std::wstring reason = answerer.problem();
        return Failed(L"向导停在“" + (title.empty() ? page.getName() : title) + L"”页，未能继续（" +
                      (reason.empty() ? std::wstring(L"原因见上面的消息") : reason) + L"）");
    }

    // The stage's radio, on the first page that offers stages.
    bool ChooseStage(QWidget* page)
    {
        if (!m_request.stage || m_stageChosen)
            return true;
        std::wstring offered;
        QAbstractButton* chosen = nullptr;
        for (QRadioButton* radio : page->findChildren<QRadioButton*>()) {
            if (!radio->isVisibleTo(page))
                continue;
            QString text = radio->text();
            text.remove(QLatin1Char('&'));
            for (const StageRadio& row : StageRadios) {
                if (W(text) != row.radio)
                    continue;
                offered += (offered.empty() ? L"" : L"、") + std::wstring(row.stage);
                if (*m_request.stage == row.stage)
                    chosen = radio;
            }
        }
        if (offered.empty())
            return true;
        if (!chosen)
            return Failed(L"此向导不提供新建阶段 " + *m_request.stage + L"（可选：" + offered + L"）");
        chosen->click();
        m_stageChosen = true;
        return true;
    }

    // The import file, through the browse button of the page that asks for it.
    bool Import(QWidget* page)
    {
        if (!m_request.import || m_imported || !m_stageChosen)
            return true;
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(page) || !button->isEnabled() || !button->text().startsWith(QStringLiteral("浏览")))
                continue;
            const auto files = qxservices::CQxFileDialogService::Registered(corvid::BundleContext::Host());
            if (!files)
                return Failed(L"主机没有文件对话框服务，不能导入");
            files->ClearAnswers();
            files->QueueAnswer(tessel::path::FromPosix(Absolute(*m_request.import)));
            button->click();
            files->ClearAnswers();
            m_imported = true;
            return true;
        }
        return true;
    }

    // A list the page left without a choice (nothing remembered yet) gets its first item,
    // as a user would pick it, so that the page's reactions to the pick run. In the
    // page's order: a pick may refill the lists after it.
    static void ChooseFirstWhereEmpty(QWidget* widget)
    {
        for (int guard = 0; guard < 64; ++guard) {
            QComboBox* empty = nullptr;
            for (const auto& [label, combo] : LabelledCombos(widget))
                if (!empty && combo->isEnabled() && combo->count() > 0 && combo->currentIndex() < 0)
                    empty = combo;
            if (!empty)
                return;
            Pick(empty, 0);
        }
    }

    bool SetValues(IWizardPage& page, QWidget* widget)
    {
        ChooseFirstWhereEmpty(widget);
        if (!SetAskedValues(page, widget))
            return false;
        ChooseFirstWhereEmpty(widget);
        return true;
    }

    bool SetAskedValues(IWizardPage& page, QWidget* widget)
    {
        auto combos = LabelledCombos(widget);
        std::vector<std::wstring> left;
        for (const std::wstring& key : m_unset) {
            QComboBox* combo = nullptr;
            for (const auto& [label, box] : combos)
                if (FoldedForMatching(label) == FoldedForMatching(key))
                    combo = box;
            if (!combo)
                combo = ComboWritingKey(page, key, combos);
            if (!combo) {
                left.push_back(key);
                continue;
            }
            const std::wstring value = Value(key);
            const int index = FindItem(combo, value);
            if (index < 0)
                return Failed(L"“" + key + L"”没有可选的 " + value + L"（可选：" + Items(combo) + L"）");
            if (!combo->isEnabled() && combo->currentIndex() != index)
                return Failed(L"“" + key + L"”在此页不可更改（现为 " + W(combo->currentText()) + L"）");
            Pick(combo, index);
        }
        for (const auto& [label, box] : combos)
            if (!label.empty())
                m_seenKeys.insert(label);
        m_unset = left;
        return true;
    }

    std::wstring Value(const std::wstring& key) const
    {
        for (const auto& set : m_request.sets)
            if (set.first == key)
                return set.second;
        return std::wstring();
    }

    // The list whose choice the page writes under the settings key (a key of the project
    // rather than the label's text, "工程类别" for "项目划分"): each list is changed in
    // turn, quietly, and the page asked to write its values as it does when the user
    // goes back; the list whose change reaches the key is the one. Every list is set back.
    QComboBox* ComboWritingKey(IWizardPage& page, const std::wstring& key,
                               const std::vector<std::pair<std::wstring, QComboBox*>>& combos)
    {
        IWizardPage* previous = page.getPreviousPage();
        if (!previous)
            return nullptr;
        const auto write = [&] { page.pageChanged(&page, previous); };
        QComboBox* found = nullptr;
        for (const auto& [label, combo] : combos) {
            if (combo->count() < 1)
                continue;
            const int original = combo->currentIndex();
            write();
            const std::wstring before = m_settings.get(key);
            for (int trial = 0; trial < combo->count() && !found; ++trial) {
                if (W(combo->itemText(trial)) == before)
                    continue;
                combo->setCurrentIndex(trial);
                write();
                if (m_settings.get(key) == W(combo->itemText(trial)))
                    found = combo;
                break;
            }
            combo->setCurrentIndex(original);
            if (found)
                break;
        }
        write();
        return found;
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
    rcp::wizard::DialogSettings& m_settings;
    std::string m_typedTarget;
    std::vector<std::wstring> m_unset;
    std::set<std::wstring> m_seenKeys;
    bool m_stageChosen = false;
    bool m_imported = false;
};

// What the new-project dialog remembers in the host's store "service_userconfigservice"
// between runs: the folder of the last project made in a window ("新建工程路径", the key
// the wizard's summary page writes as well) and the entry it was made with.
const std::wstring RememberedFolderKey = L"新建工程路径";
const std::wstring RememberedEntryKey = L"新建工程向导";

IUserConfigService* HostStore()
{
    return dynamic_cast<IUserConfigService*>(
        corvid::BundleContext::Host().getService(L"service_userconfigservice").get());
}

// A headless run that names no folder leaves the folder the new-project dialog remembers
// as it was: the wizard's finish page remembers the folder of every project it makes,
// here the default one the run used.
class KeepRememberedFolder {
public:
    explicit KeepRememberedFolder(IUserConfigService* store)
        : m_store(store), m_folder(store ? store->GetValue(RememberedFolderKey) : std::wstring())
    {
    }
    ~KeepRememberedFolder()
    {
        if (m_store)
            m_store->SetValue(RememberedFolderKey, m_folder);
    }
    KeepRememberedFolder(const KeepRememberedFolder&) = delete;
    KeepRememberedFolder& operator=(const KeepRememberedFolder&) = delete;

private:
    IUserConfigService* m_store;
    std::wstring m_folder;
};

// The folder the dialog starts with: the one named, else the one used last time (when it
// is still a folder); "" for neither (the host's default then).
std::string StartingFolder(const std::string& named, IUserConfigService* store)
{
    if (!named.empty())
        return Absolute(named);
    if (store) {
        std::string remembered = tessel::path::ToPosix(store->GetValue(RememberedFolderKey));
        while (remembered.size() > 1 && remembered.back() == '/')
            remembered.pop_back();
        struct stat st {};
        if (!remembered.empty() && remembered[0] == '/' && ::stat(remembered.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return remembered;
    }
    return std::string();
}

// Where the new project was saved and what it holds, in a message over nothing (the
// dialog has ended); qxhost inspect --summary behind "显示详情...".
void ShowCreated(const std::string& created)
{
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string summary;
    const bool summarized = inspect::SummarizeProject(created, attributes, summary);
    std::wstring text = L"工程已新建，保存在：\n" + W(created);
    for (std::size_t i = 0; i < attributes.size(); ++i)
        text += (i ? L"\n" : L"\n\n") + W(attributes[i].first) + L"：" + W(attributes[i].second);
    if (corvid::IsNonInteractive()) {
        std::cerr << "新建工程: 工程已新建，保存在：" << Printable(created) << "\n";
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("新建工程"), Q(text), QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("newproject.created"));
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    if (summarized)
        box.setDetailedText(QString::fromStdString(summary));
    box.exec();
}

// qxhost new --gui without --wizard: the host's new-project dialog, which reloads the
// user-template entries each time it opens and starts the chosen entry's wizard.
int RunNewProjectDialog(const NewRequest& request, CommandArgs& args)
{
    std::unique_ptr<QApplication> application = MakeApplication(false);
    IUserConfigService* store = HostStore();
    std::string folder = StartingFolder(request.dir, store);
    if (folder.empty()) {
        // The user's project folder ("用户工程目录", docs/host-folders.md), made when missing.
        folder = corvid::HostPaths::ProjectFolder();
        if (std::wstring problem; !MakeFolders(folder, problem))
            return Fail(problem);
    }
    HostSession* session = args.session;
    corvid::NewProjectDialog::Options options;
    options.reload = [session] {
        if (session)
            session->LoadUserTemplates();
    };
    options.name = W(request.name);
    options.posixFolder = folder;
    if (store)
        options.entry = store->GetValue(RememberedEntryKey);
    corvid::NewProjectDialog dialog(options);
    if (!dialog.exec())
        return Fail(L"已取消，未新建工程");
    const std::string created = dialog.createdPath();
    struct stat st {};
    if (created.empty() || ::stat(created.c_str(), &st) != 0)
        return Fail(L"向导已完成，但没有新建工程文件：" + W(created));
    if (store) {
        store->SetValue(RememberedEntryKey, dialog.selected());
        std::string folder = Absolute(dialog.folder());
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        store->SetValue(RememberedFolderKey, tessel::path::FromPosix(folder + "/"));
    }
    std::cout << Printable(created) << "\n";
    std::cout.flush();
    if (!std::cout.good())
        return Fail(L"无法写出新建工程的路径（标准输出已关闭或已满）");
    ShowCreated(created);
    return ExitOk;
}

int RunNew(CommandArgs& args)
{
    NewRequest request;
    if (int misuse = Parse(args.words, request); misuse != ExitOk)
        return misuse;

    if (request.gui && request.wizardId.empty())
        return RunNewProjectDialog(request, args);

    bool known = false;
    bool userTemplate = false;
    std::wstring extension;
    for (const auto& entry : rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards()) {
        const bool user = entry->getCategory() == L"00corvid.category.UserProject";
        // A user template is also named by its file, as qxhost wizards shows it.
        const bool named = entry->getId() == W(request.wizardId) ||
                           (user && !request.wizardId.empty() && request.wizardId.find('\\') == std::string::npos &&
                            tessel::path::ToPosix(entry->getId()) == Absolute(request.wizardId));
        if (named && !known) {
            known = true;
            extension = entry->getExtension();
            userTemplate = user;
            request.wizardId = tessel::text::ToUtf8(entry->getId());
        }
    }
    if (!known)
        return Fail(L"没有标识为 " + W(request.wizardId) + L" 的新建向导（见 qxhost wizards）");
    while (!extension.empty() && extension.front() == L'.')
        extension.erase(extension.begin());
    // A name typed with the entry's extension names the same project ("投标.xmd").
    request.name = tessel::text::ToUtf8(corvid::WithoutExtension(W(request.name), extension));
    if (std::wstring problem = ProjectNameProblem(W(request.name)); !problem.empty())
        return Misuse(problem);
    // Without --dir the project goes into the user's project folder (docs/host-folders.md).
    const std::string typedFolder = request.dir.empty() ? corvid::HostPaths::ProjectFolder() : request.dir;
    const std::string folder = Absolute(typedFolder);
    std::string typedTarget = typedFolder + (typedFolder.back() == '/' ? "" : "/") + request.name;
    // A user template's wizard names its file NAME.EXTENSION even with no extension ("NAME.").
    if (!extension.empty() || userTemplate)
        typedTarget += "." + tessel::text::ToUtf8(extension);
    struct stat st {};
    if (!request.force && ::lstat(typedTarget.c_str(), &st) == 0)
        return Fail(HeadlessRun::ExistsSentence(typedTarget));
    if (request.import && (::stat(request.import->c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
        return Fail(L"要导入的工程量清单文件不存在或不是文件：" + W(*request.import));
    if (request.import && !LooksLikeProjectFile(*request.import))
        return Fail(L"不是工程文件：" + W(*request.import) + L"（要导入的应是工程量清单工程）");
    // The folders are made as the user named them; those a failed run leaves empty go again.
    MadeFolders made;
    std::wstring problem;
    if (!MakeFolders(folder, problem, made.list()) ||
        (request.screenshots && !MakeFolders(*request.screenshots, problem, made.list())))
        return Fail(problem);

    std::optional<std::wstring> password;
    if (request.password && *request.password == "-") {
        std::string line;
        const SecretLine read = ReadSecretLine(L"工程密码", line);
        if (read == SecretLine::EndOfInput)
            return Fail(L"没有从标准输入读到密码");
        if (read == SecretLine::TooLong)
            return Fail(L"从标准输入读到的密码过长（一行超过 " + std::to_wstring(MaxSecretLineBytes) + L" 字节）");
        if (!tessel::text::IsValidUtf8(line))
            return Fail(L"从标准输入读到的密码不是有效的 UTF-8 文本");
        if (const std::wstring problem = PasswordLengthProblem(line); !problem.empty())
            return Fail(L"从标准输入读到的" + problem);
        password = W(line);
    } else if (request.password) {
        password = W(*request.password);
    }

    std::unique_ptr<QApplication> application = MakeApplication(!request.gui);
    // Headless, the command answers the windows itself: message boxes print and
    // answer at once. In a window a person answers them.
    if (!request.gui)
        corvid::SetAnswerer(corvid::Answerer::Script);

    // The check above is no guard for the end of the wizard: a file that appears
    // meanwhile is never replaced without --force (the final copy does not replace it).
    if (!request.force)
        tessel::file::SetNoReplace(Absolute(typedTarget));

    std::wstring error;
    auto wizard = corvid::CreateNewWizard(W(request.wizardId), error);
    if (!wizard)
        return Fail(error);
    auto settings = wizard->getDialogSettings();
    if (!settings)
        return Fail(L"向导 " + W(request.wizardId) + L" 没有设置，不能新建");
    corvid::PutNewProjectValues(*settings, {W(request.name), tessel::path::FromPosix(folder), false});

    corvid::WizardDialog dialog(wizard);
    if (request.gui) {
        if (!dialog.exec())
            return Fail(L"已取消，未新建工程");
    } else {
        if (!dialog.create())
            return Fail(L"向导 " + W(request.wizardId) + L" 没有页，不能显示");
        dialog.show();
        KeepRememberedFolder keep(request.dir.empty() ? HostStore() : nullptr);
        ModalAnswerer answerer(password);
        HeadlessRun run(request, dialog, *settings, typedTarget);
        if (!run.Run(answerer))
            return ExitFailure;
    }

    // The wizard names the file it created; the host's folder and name otherwise.
    std::wstring created = settings->get(L"工程文件路径");
    if (created.empty())
        created = tessel::path::FromPosix(Absolute(typedTarget));
    if (::stat(tessel::path::ToPosix(created).c_str(), &st) != 0)
        return Fail(L"向导已完成，但没有新建工程文件：" + W(tessel::path::ToPosix(created)));
    const bool asTyped = created == tessel::path::FromPosix(Absolute(typedTarget));
    made.keep();
    std::cout << Printable(asTyped ? typedTarget : tessel::path::ToPosix(created)) << "\n";
    std::cout.flush();
    if (!std::cout.good())
        return Fail(L"无法写出新建工程的路径（标准输出已关闭或已满）");
    if (request.gui)
        ShowCreated(tessel::path::ToPosix(created));
    return ExitOk;
}

} // namespace

static_assert(VemoProjectLib::MaxPasswordLength == 256, "the help of qxhost new gives the longest password");

QX_COMMAND("new",
           "--wizard ID --name NAME [--dir DIR] [--stage 阶段] [--import FILE] [--set 名称=值 ...] "
           "[--password TEXT|-] [--screenshots DIR] [--force] [--gui] | --gui [--name NAME] [--dir DIR]",
           "运行新建工程对话框中一个条目的向导（无窗口自动完成，或 --gui 在窗口中由用户操作），输出新工程文件的路径",
           "ID 是 qxhost wizards 列出的标识（用户模板也可用它的文件路径）；新工程为 DIR/NAME.<扩展名>，\n"
           "已存在时拒绝，除非加 --force。不给 --dir 时放在用户的工程文件夹（文档/工程）。DIR 不存在时创建。\n"
           "NAME 不能为空白，不能含有 \\ / : * ? \" < > | 与控制字符（工程文件要能交给 Windows 用户），\n"
           "不能以点或空白结尾；带上扩展名（投标.xmd）与不带相同。\n"
           "--stage 在类型页选择新建阶段：工程量清单、招标控制价、工程量清单导招标、投标报价、工程量清单导投标；\n"
           "不给时保持页面恢复的上次选择。导入的两个阶段需要 --import 给出工程量清单文件。\n"
           "--set 名称=值 在列表所在的页上选择该值；名称是列表旁的标签（项目划分）或写入工程的名称（工程类别）。\n"
           "值与列表项只差横线的种类（- 与 –）或全角半角时也算相同。没有给出的列表保持页面的填写（上次的选择或第一项）。\n"
           "--password 在要求输入密码时填入（- 从标准输入读一行）。注意：--password TEXT 写在命令行上，\n"
           "本机的其他用户在进程列表中（ps）能看到它；请用 --password -，从标准输入或终端（不回显）给出密码。\n"
           "密码最多 256 个字符。消息框的“标题: 内容”输出到标准错误。\n"
           "--screenshots DIR 把显示的每一页（含横幅与按钮）存为 DIR/01-….png，DIR 不存在时创建。\n"
           "向导停在某页（该页拒绝继续）或新建失败时退出码为 1，目标文件不变。\n"
           "--gui 在窗口中显示向导，由用户选择与完成（需要窗口系统）。\n"
           "只给 --gui（不给 --wizard）时打开新建工程对话框：列出所有条目（每次打开前重新加载用户工程模板），\n"
           "--name 与 --dir 可省略，只作对话框中工程名称与保存位置的初值（默认为第一个未用的“新建工程”与用户工程文件夹）；\n"
           "确定后运行所选条目的向导。\n",
           false, true, CheckNew, RunNew,
           "--wizard --name --dir --stage --import --set --password --screenshots", "--force --gui");

} // namespace qxhost
