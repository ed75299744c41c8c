#pragma once

// The user's own template folder (corvid::HostPaths::UserTemplateFolder, the host's view
// of the installation's "Template\用户模板\"). Platform code only.

#include "sof/framework/Export.h"

#include <string>

namespace qxservices {

// Gives a user who has no "工程模板" folder of user templates yet the installation's
// shipped ones: creates the folder and copies each regular file of the installation's
// own "Template/用户模板/工程模板/" into it (atomically, never over a file). A user who
// has the folder, even an empty one, keeps it as it is. False with a reason when the
// folder cannot be made or a file cannot be copied (the files copied stay).
CORVID_API bool SeedUserTemplates(std::wstring& error);

} // namespace qxservices
