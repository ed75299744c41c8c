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
};

// A missing file is an empty configuration (true). False with a reason when the file
// exists but cannot be read; the data are then empty, and a copy of the file is kept as
// "userconfig.unreadable-<date>-<time>.xml" beside it (said in the log "UserConfig").
CORVID_API bool ReadUserConfig(const std::string& posixPath, UserConfigData& data, std::wstring& error);
// Replaces the file atomically; creates its folder. The file it replaces is kept as
// "userconfig.bak.xml"; a failed write leaves the old file whole and says so in the log.
CORVID_API bool WriteUserConfig(const std::string& posixPath, const UserConfigData& data, std::wstring& error);

} // namespace qxservices
