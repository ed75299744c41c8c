#include "rcp/core/AbstractUIPlugin.h"

namespace rcp::core {

AbstractUIPlugin::AbstractUIPlugin() = default;
AbstractUIPlugin::~AbstractUIPlugin() = default;

void AbstractUIPlugin::start(sof::framework::IBundleContext* context)
{
    m_context = context;
    startPlugin(context);
}

void AbstractUIPlugin::stop(sof::framework::IBundleContext* context)
{
    stopPlugin(context);
    m_context = nullptr;
}

void AbstractUIPlugin::startPlugin(sof::framework::IBundleContext*) {}
void AbstractUIPlugin::stopPlugin(sof::framework::IBundleContext*) {}

sof::framework::IBundleContext* AbstractUIPlugin::GetBundleContext() const
{
    return m_context;
}

} // namespace rcp::core
