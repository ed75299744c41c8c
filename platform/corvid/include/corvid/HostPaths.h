#pragma once

// The host's installation and the user's data folders. Platform code only.
//
// Installation ("home"): system folder, Template\, resource\, plugins\<name>\.
// User data ("user"): config\, projects\, temp\, log\.
// Chosen, in this order, by Configure (qxhost's --home/--user), the environment
// variables QX_HOME and QX_USER, and the defaults: the product folder next to the
// running program (bin\..\product, then the source tree's product\) and
// $XDG_DATA_HOME/qxhost (~/.local/share/qxhost).

#include "sof/framework/Export.h"

#include <string>

namespace corvid {

class CORVID_API HostPaths {
public:
    // POSIX folders in UTF-8; an empty text keeps the current choice for that folder.
    static void Configure(const std::string& home, const std::string& user);

    // POSIX folders, without trailing '/'.
    static std::string Home();
    static std::string User();

    // The folders of working copies (the scratch folders of tessel/ScratchFolders.h).
    // POSIX, without trailing '/'.
    static std::string TempFolder();      // "临时目录": working copies
    static std::string ShareDataFolder(); // the share data folder: the import check's working copies

    // The named host path in host form, ending in '\'; "" for an unknown name.
    static std::wstring Get(const std::wstring& name);

    // POSIX file paths below the user folder.
    static std::string UserConfigFile();
    static std::string LogFile();

    // The installation's "Template\用户模板\" (user templates, below it "工程模板\") is
    // the user's: every host path below it names the same place below
    // UserTemplateFolder() (user "Template/用户模板"). ShippedUserTemplateFolder() is the
    // installation's own copy on disk, which the host copies from once
    // (docs/host-folders.md). POSIX, without trailing '/'.
    static std::string UserTemplateFolder();
    static std::string ShippedUserTemplateFolder();
};

} // namespace corvid
