#pragma once

// The user's configuration file: the entries of "QD_用户配置服务" and the values of
// the host store "service_userconfigservice", kept between sessions.
//
//   <UserConfig>
//     <Entry key="变电组价方式" value="综合单价"/>        entries, in insertion order
//     <Store key="新建工程路径" value="\home\u\projects\"/>
//   </UserConfig>

#include "sof/framework/Export.h"

#include <string>
#include <utility>
#include <vector>

namespace qxservices {

struct CORVID_API UserConfigData {
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    std::vector<std::pair<std::wstring, std::wstring>> store;
    bool operator==(const UserConfigData&) const = default;
};

// A missing file is an empty configuration (true). False with a reason when the file
// exists but cannot be read; the data are then empty, and a copy of the file is kept as
// "userconfig.unreadable-<date>-<time>.xml" beside it (said in the log "UserConfig").
CORVID_API bool ReadUserConfig(const std::string& posixPath, UserConfigData& data, std::wstring& error);
// Replaces the file atomically; creates its folder. The file it replaces is kept as
// "userconfig.bak.xml"; a failed write leaves the old file whole and says so in the log.
CORVID_API bool WriteUserConfig(const std::string& posixPath, const UserConfigData& data, std::wstring& error);

// Saves what a session changed: base is what it read at start, current what it holds
// now. When they are equal nothing is written (true): commands that change nothing
// never touch the file. Otherwise, holding the lock of the file's folder (waiting up to
// waitMilliseconds while another process holds it), the file is read as it is now and
// every entry and store value that current changed or added over base is put into it,
// in place or at the end; what another process saved meanwhile under other keys stays.
// written answers what the file holds afterwards. False with a reason when the lock was
// not had in time, when the file cannot be read now (it is then left as it is, and a
// copy kept as ReadUserConfig does) or when the write fails.
CORVID_API bool SaveUserConfigChanges(const std::string& posixPath, const UserConfigData& base,
                                      const UserConfigData& current, UserConfigData& written, std::wstring& error,
                                      int waitMilliseconds = 10000);

} // namespace qxservices
