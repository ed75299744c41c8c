#pragma once

// The host's installation and the user's folders. Platform code only
// (docs/host-folders.md).
//
// Installation ("home"): system folder, Template\, resource\, plugins\<name>\. Chosen, in
// this order, by Configure (qxhost's --home), QX_HOME, and the default: the installed
// product folder beside the running program (bin/../share/qxhost/product), or the
// source tree's product/ when the program runs from the build tree.
//
// The user's folders follow one of two layouts:
// - a user root (qxhost's --user DIR, or QX_USER): everything below DIR, as
//   DIR/config, DIR/log, DIR/temp, DIR/ShareData, DIR/projects, DIR/Template/用户模板;
// - otherwise the XDG base directories: configuration in $XDG_CONFIG_HOME/qxhost, the
//   log in $XDG_STATE_HOME/qxhost, scratch files in $XDG_CACHE_HOME/qxhost, user
//   templates in $XDG_DATA_HOME/qxhost, and projects in the user's documents folder
//   (XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents) + "工程".
// A variable that is unset, empty or not an absolute path counts as unset.

#include "sof/framework/Export.h"

#include <string>
#include <vector>

namespace corvid {

class CORVID_API HostPaths {
public:
    // POSIX folders in UTF-8; an empty text keeps the current choice for that folder.
    // A user folder chooses the user-root layout.
    static void Configure(const std::string& home, const std::string& user);
    // Forgets every choice and reads the environment again on the next call.
    static void Reset();

    // POSIX folders, without trailing '/'.
    static std::string Home();
    // The user root (--user, QX_USER); "" in the XDG layout.
    static std::string User();

    // The user's folders in the current layout: POSIX, without trailing '/'.
    static std::string ConfigFolder();    // the user configuration and remembered choices
    static std::string LogFolder();       // the log and its rotated files
    static std::string TempFolder();      // "临时目录": working copies
    static std::string ShareDataFolder(); // the share data folder: the import check's working copies
    static std::string DataFolder();      // the user's own data: user templates
    // The default folder of new projects ("用户工程目录"), for every caller: the
    // new-project dialog, qxhost new, the wizard's browse dialogs. Not created here.
    static std::string ProjectFolder();

    // The named host path in host form, ending in '\'; "" for an unknown name.
    static std::wstring Get(const std::wstring& name);

    // POSIX file paths.
    static std::string UserConfigFile();
    static std::string LogFile();

    // The installation's "Template\用户模板\" (user templates, below it "工程模板\") is
    // the user's: every host path below it names the same place below
    // UserTemplateFolder() (DataFolder() + "/Template/用户模板"). ShippedUserTemplateFolder()
    // is the installation's own copy on disk, which the host copies from once
    // (docs/host-folders.md). POSIX, without trailing '/'.
    static std::string UserTemplateFolder();
    static std::string ShippedUserTemplateFolder();
    // The files of the user's template folder (UserTemplateFolder() + "/工程模板") whose
    // names have no host form (a '\', bytes that are not UTF-8): the module cannot list
    // them, so the host names them to the user. POSIX paths, sorted.
    static std::vector<std::string> UnlistableUserTemplates();

    // The folder of the shipped sample bills of quantities (the source tree's examples/, or
    // the installed share/doc/qxhost/examples), which the import's file dialog offers; ""
    // when the installation has none beside it.
    static std::string SampleBillsFolder();

    // The user's documents folder as the XDG user directories name it: XDG_DOCUMENTS_DIR
    // in $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/…" or an absolute path, checked as a
    // typed path is), else $HOME/Documents.
    static std::string DocumentsFolder();
    // Why XDG_DOCUMENTS_DIR is not used, in one Chinese sentence ("" when it is, or when
    // none is set): a value a typed project path could not hold (a control character, a
    // '\', bytes that are not UTF-8) gives $HOME/Documents instead.
    static std::wstring DocumentsFolderProblem();

private:
    static std::string DocumentsFolder(std::wstring& problem);
};

} // namespace corvid
