#pragma once

// The host's new-project dialog: the entries of the wizard registry grouped under a
// heading per category, the new project's name and folder, OK and Cancel. OK starts the
// chosen entry's wizard in the wizard container (corvid::WizardDialog) with the name
// and folder in its settings (corvid::PutNewProjectValues). Platform code only (qxhost
// and tests); docs/gui.md.
//
// Object names for the UI driver and tests: "newproject.dialog" (the window),
// "newproject.entries" (the list), "newproject.name", "newproject.folder",
// "newproject.browse", "newproject.ok", "newproject.cancel".
//
// The OK button says what it does: "下一步(&N) >" when the chosen entry's wizard has
// pages, "完成" when it has none (it is finished from the dialog, without a wizard
// window).

#include "rcp/wizard/IWizard.h"
#include "sof/framework/Export.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvid {

// The heading under which the dialog lists a category's entries.
CORVID_API std::wstring CategoryHeading(const std::wstring& category);

// The first name of "新建工程", "新建工程（2）", "新建工程（3）"… that names no file
// <folder>/<name>.<extension> (POSIX folder; an empty extension gives no dot).
CORVID_API std::wstring FirstFreeProjectName(const std::string& posixFolder, const std::wstring& extension);

class CORVID_API NewProjectDialog {
public:
    struct Options {
        // Called each time the dialog is opened, before the entries are listed: the
        // host reloads its user-template entries here.
        std::function<void()> reload;
        // The fields' starting values; an empty name proposes the first free one.
        std::wstring name;
        std::string posixFolder;
        // The entry chosen first when it is listed (the one used last time), else the
        // registry's default entry.
        std::wstring entry;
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
    // The entries listed, in the order shown (heading by heading).
    std::vector<Entry> entries() const;
    // The headings shown, in order.
    std::vector<std::wstring> headings() const;
    // Chooses an entry by id; false when it is not listed.
    bool select(const std::wstring& id);
    std::wstring selected() const;

    void setName(const std::wstring& name);
    void setFolder(const std::string& posixFolder);
    std::wstring name() const;
    std::string folder() const;

    // OK as the user presses it: checks the fields (a Chinese message box for what is
    // wrong), asks before an existing project file would be replaced, then runs the
    // entry's wizard modally, or finishes at once a wizard without pages (a user
    // template's). True when the wizard finished: the dialog then ends.
    bool pressOk();
    // The text of the OK button: "下一步(&N) >" for an entry with pages, "完成" for one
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
