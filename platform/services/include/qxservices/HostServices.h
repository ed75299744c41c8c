#pragma once

// Registers the host's own services in the process's bundle context, and saves what
// they keep when the host ends. Platform code only.

#include "sof/framework/Export.h"

#include <string>

namespace corvid {
class BundleContext;
}

namespace qxservices {

// Registers "QD_用户配置服务" and "service_userconfigservice", filled from the user's
// configuration file (qxservices::OpenUserConfig), the template configuration service
// "QD_配置模板服务", the main program module service "QD_主程序模块服务", the file dialog
// service "qxfiledialogservicename", the software listener service "QD_软件监听服务" and
// the creation services (docs/host-services.md). Always registers them and answers true;
// note is the one sentence the user should hear about the configuration (damaged and set
// aside, read-only, unusable: the session goes on with the defaults), "" when none.
CORVID_API bool RegisterHostServices(corvid::BundleContext& context, std::wstring& note);

// Writes the user configuration back: what the context's services changed since they
// were registered or last saved. False with a reason when that fails. Nothing is written,
// and the answer is true, when the file is not the session's to write (read-only,
// unusable, damaged and not set aside). Each context keeps its own: a later
// registration elsewhere changes nothing of it. True, writing nothing, for a context
// without these services.
CORVID_API bool SaveHostServices(corvid::BundleContext& context, std::wstring& error);

} // namespace qxservices
