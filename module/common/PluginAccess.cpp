#include "common/PluginAccess.h"

namespace common {

namespace {

IPluginAccess* g_defaultPlugin = nullptr;

} // namespace

IPluginAccess* DefaultPlugin()
{
    return g_defaultPlugin;
}

void BecomeDefaultPlugin(IPluginAccess* plugin)
{
    g_defaultPlugin = plugin;
}

void LeaveDefaultPlugin(const IPluginAccess* plugin)
{
    if (g_defaultPlugin == plugin)
        g_defaultPlugin = nullptr;
}

} // namespace common
