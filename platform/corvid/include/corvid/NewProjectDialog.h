#pragma once

// The host's new-project dialog (docs/gui.md): a search field over the entries of the
// wizard registry, grouped under 最近使用 (the last five used) and then by profession
// (变电, 线路, 发电, 用户工程模板; corvid/EntryFilter.h), each with its profession's icon;
// a description pane that says what the chosen entry makes; the new project's name and
// folder; OK and Cancel. OK starts the chosen entry's wizard in the wizard container
// (corvid::WizardDialog) with the name and folder in its settings
// (corvid::PutNewProjectValues). The user templates can be made from a project, renamed,
// removed and their folder opened from the list's context menu and the 用户模板 button.
// Platform code only (qxhost and tests).
//
// Object names for the UI driver and tests: "newproject.dialog" (the window),
// "newproject.search", "newproject.entries" (the list), "newproject.description",
// "newproject.templates" (the 用户模板 button), "newproject.name", "newproject.folder",
// "newproject.browse", "newproject.ok", "newproject.cancel".
//
// The OK button says what it does: "下一步(&N) >" when the chosen entry's wizard has
// pages, "完成(&F)" when it has none (it is finished from the dialog, without a wizard
// window).

#include "corvid/EntryFilter.h"
#include "rcp/wizard/IWizard.h"
#include "sof/framework/Export.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvid {

// The first name of "新建工程", "新建工程（2）", "新建工程（3）"… that names no file
// <folder>/<name>.<extension> (POSIX folder; an empty extension gives no dot).
CORVID_API std::wstring FirstFreeProjectName(const std::string& posixFolder, const std::wstring& extension);

// The entries used, the most recent first: used put in front (once), at most keep of them.
CORVID_API std::vector<std::wstring> WithRecentEntry(std::vector<std::wstring> recent, const std::wstring& used,
                                                     std::size_t keep = 5);

// What the dialog does with the user's templates, answered by the host (POSIX paths).
enum class TemplateOutcome { Done, Exists, Failed };
struct CORVID_API TemplateActions {
    // Saves the project as the template name ("" for the project's file name); replaces
    // an existing one only when asked. saved answers the template's file.
    std::function<TemplateOutcome(const std::string& project, const std::wstring& name, bool replace,
                                  std::string& saved, std::wstring& error)>
        save;
    std::function<TemplateOutcome(const std::string& file, const std::wstring& name, bool replace,
                                  std::string& renamed, std::wstring& error)>
        rename;
    std::function<bool(const std::string& file, std::wstring& error)> remove;
    // Opens a folder in the desktop's file manager; the dialog uses Qt's desktop services
    // when it is unset.
    std::function<bool(const std::string& folder)> openFolder;
};

class CORVID_API NewProjectDialog {
public:
    struct Options {
        // Called each time the dialog is opened, before the entries are listed: the
        // host reloads its user-template entries here. Also after a template was made,
        // renamed or removed from the dialog.
        std::function<void()> reload;
        // The fields' starting values; an empty name proposes the first free one.
        std::wstring name;
        std::string posixFolder;
        // The entry chosen first when it is listed (the one used last time), else the
        // registry's default entry.
        std::wstring entry;
        // The entries used last, the most recent first: the first five listed are shown
        // under 最近使用.
        std::vector<std::wstring> recent;
        // What the user-template menu does; an unset action is not offered.
        TemplateActions templates;
    };

    explicit NewProjectDialog(Options options);
    ~NewProjectDialog();
    NewProjectDialog(const NewProjectDialog&) = delete;
    NewProjectDialog& operator=(const NewProjectDialog&) = delete;

    // Reloads, lists the entries and shows the dialog modally until a wizard started
    // from it has finished (true) or the user cancelled (false). Again after it ended:
    // reloads and lists anew.
    bool exec();
    // Reloads, lists and shows without a modal loop (tests, screenshots).
    void open();

    struct Entry {
        std::wstring heading;
        std::wstring id;
        std::wstring title;
        std::wstring subtitle;
    };
    // The entries listed and not filtered out, in the order shown (heading by heading;
    // an entry of 最近使用 is listed there and under its profession).
    std::vector<Entry> entries() const;
    // The headings shown, in order.
    std::vector<std::wstring> headings() const;
    // Chooses an entry by id (its first place in the list); false when it is not shown.
    bool select(const std::wstring& id);
    std::wstring selected() const;
    // The text of the search field: the list shows only the entries it finds (docs/gui.md),
    // the first of them chosen.
    void setFilter(const std::wstring& query);
    std::wstring filter() const;
    // What the description pane says (plain text).
    std::wstring description() const;

    void setName(const std::wstring& name);
    void setFolder(const std::string& posixFolder);
    std::wstring name() const;
    std::string folder() const;

    // OK as the user presses it: checks the fields (a Chinese message box for what is
    // wrong), asks before an existing project file would be replaced, then runs the
    // entry's wizard modally, or finishes at once a wizard without pages (a user
    // template's). True when the wizard finished: the dialog then ends.
    bool pressOk();
    // The text of the OK button: "下一步(&N) >" for an entry with pages, "完成(&F)" for one
    // without.
    std::wstring okText() const;
    bool pressCancel();
    bool isOpen() const;

    // The wizard OK started last (null before), and the file it created ("" until one
    // finished): the wizard's "工程文件路径", else <folder>/<name>.<extension> (POSIX).
    tessel::share_ptr<rcp::Interface::IWizard> lastWizard() const;
    std::string createdPath() const;

    // Saves a picture of the window (PNG, replaced atomically). False with a reason.
    bool saveScreenshot(const std::string& posixPngPath, std::wstring& error) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace corvid
