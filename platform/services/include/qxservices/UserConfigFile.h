#pragma once

// The user's configuration file: the entries of "QD_用户配置服务" and the values of
// the host store "service_userconfigservice", kept between sessions.
//
//   <UserConfig>
//     <Entry key="变电组价方式" value="综合单价"/>        entries, in insertion order
//     <Store key="新建工程路径" value="/home/u/projects/"/>
//   </UserConfig>
//
// Paths (the keys ending in "路径", the entries the new-project dialog remembers) are in
// the file as the system writes them and in the data in the host form; a file of an
// earlier version, which kept the host form, reads the same.

#include "sof/framework/Export.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qxservices {

struct CORVID_API UserConfigData {
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    std::vector<std::pair<std::wstring, std::wstring>> store;
    bool operator==(const UserConfigData&) const = default;
};

// A missing file is an empty configuration (true). False with the reason in Chinese
// when the file exists but cannot be read (not a regular file, larger than
// kMaxUserConfigBytes, not the configuration's XML); the data are then empty and the file
// is left as it is.
CORVID_API bool ReadUserConfig(const std::string& posixPath, UserConfigData& data, std::wstring& error);
// Replaces the file atomically; creates its folder (mode 0700). The file it replaces is
// kept as "userconfig.bak.xml"; a failed write leaves the old file whole and says so in the log.
CORVID_API bool WriteUserConfig(const std::string& posixPath, const UserConfigData& data, std::wstring& error);

// A configuration is a few KiB; a larger file is not read (nor copied).
inline constexpr std::size_t kMaxUserConfigBytes = 4 * 1024 * 1024;

// The configuration as a session starts with it, and whether the session may write its
// changes at its end. Whatever the file is, the session goes on (with the defaults when
// nothing could be read) and the user hears once what was done:
//   Missing   nothing there yet: written when the session changes something;
//   Read      read; written back when changed;
//   ReadOnly  read, but not writable (no write permission on it or its folder): not written;
//   Unusable  not a regular file (a folder, a device), a link to nothing usable, or in a
//             folder of another user's: defaults, never written;
//   SetAside  damaged (cut, not XML, too large): renamed, whole, to
//             "userconfig.damaged.xml" beside it (replacing an earlier one; nothing is
//             copied), the session runs with the defaults and writes a new file when it
//             changes something; when it cannot be renamed, it stays as it is and is not
//             written (writable false).
// A configuration that is a symbolic link (linked dotfiles) is read through the link and
// written in place of the file it names (writePath), so the link stays. The folder that
// holds the name is the user's alone (one others may write is made 0700).
struct CORVID_API UserConfigStart {
    enum class State { Missing, Read, ReadOnly, Unusable, SetAside };
    State state = State::Missing;
    bool writable = true;
    std::string writePath;
    // One Chinese sentence for the user ("" for Missing and Read, unless its folder was
    // made private).
    std::wstring message;
};
CORVID_API UserConfigStart OpenUserConfig(const std::string& posixPath, UserConfigData& data);

// Saves what a session changed: base is what it read at start, current what it holds
// now. When they are equal nothing is written (true): commands that change nothing
// never touch the file. Otherwise, holding the lock of the file's folder (waiting up to
// waitMilliseconds while another process holds it), the file is read as it is now and
// every entry and store value that current changed or added over base is put into it,
// in place or at the end; what another process saved meanwhile under other keys stays.
// written answers what the file holds afterwards. False with a reason when the lock was
// not had in time, when the file cannot be read now (it is then left as it is) or when
// the write fails. posixPath is the file a write replaces (UserConfigStart::writePath).
CORVID_API bool SaveUserConfigChanges(const std::string& posixPath, const UserConfigData& base,
                                      const UserConfigData& current, UserConfigData& written, std::wstring& error,
                                      int waitMilliseconds = 10000);

} // namespace qxservices
