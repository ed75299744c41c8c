#pragma once

// The host services a project creation calls. Platform code only.

#include "sof/framework/Export.h"

namespace corvid {
class BundleContext;
}

namespace qxservices {

// Registers "QD_加载系统配置文件服务", "费用表更新服务", "ProjectCalcServiceName" and
// "service_statmanagerservice". Each is safe to call from several threads at once.
CORVID_API void RegisterCreationServices(corvid::BundleContext& context);

} // namespace qxservices
