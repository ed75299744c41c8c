#pragma once

#include "sof/framework/IBundleContext.h"

namespace rcp::core {

// Base of a plug-in's activator. The host calls start and stop; they keep the bundle
// context and call the plug-in's startPlugin and stopPlugin hooks.
class CORVID_API AbstractUIPlugin : public virtual sof::framework::IBundleActivator {
public:
    AbstractUIPlugin();
    ~AbstractUIPlugin() override;

    void start(sof::framework::IBundleContext* context) override;
    void stop(sof::framework::IBundleContext* context) override;

    virtual void startPlugin(sof::framework::IBundleContext* context);
    virtual void stopPlugin(sof::framework::IBundleContext* context);

    // The context given to the last start; null before it and after stop.
    sof::framework::IBundleContext* GetBundleContext() const;

private:
    sof::framework::IBundleContext* m_context = nullptr;
};

} // namespace rcp::core
