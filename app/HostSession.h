#pragma once

// What qxhost sets up for a command: the plug-ins found beside the program, loaded,
// and their activators started with the host's bundle context; the host services;
// and, at the end, everything stopped in reverse order.

#include "corvid/PluginRegistry.h"
#include "sof/framework/IBundleContext.h"

#include <memory>
#include <string>
#include <vector>

namespace qxhost {

// The folder of the running qxhost ("." when it cannot be read).
std::string ProgramFolder();

class HostSession {
public:
    HostSession();
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Removes the leftovers of killed runs from the temporary and share data folders
    // (tessel::file::RemoveLeftovers), registers the host services (user configuration,
    // ...) and gives a user without a user template folder the installation's shipped
    // templates. False with a one-line message
    // when the user's configuration file cannot be read; it is then never written.
    bool StartHostServices(std::wstring& error);

    // Loads every plug-in found as <plug-in folder>/<id>/plugin.xml, in name
    // order. False with a one-line reason for the first that cannot be loaded, or
    // when there is none.
    bool LoadPlugins(std::wstring& error);

    // Creates each loaded plug-in's activator and starts it, then has the user-template
    // entries loaded (LoadUserTemplates). False with a reason when an activator key
    // answers no activator.
    bool StartPlugins(std::wstring& error);

    // Calls the user-template wizard loading service "QD_导入新建向导服务" when one is
    // registered, as the host does after the start and each time the user asks for the
    // new-project dialog: the registry's user-template entries then match the user's
    // template folder. False when no such service is registered.
    bool LoadUserTemplates();

    // Stops and destroys the activators in reverse order and saves the host services.
    // False, after printing one line, when the user's configuration cannot be written.
    bool Stop();

    // The folder searched for plug-ins (POSIX): QX_PLUGIN_DIR, else plugins/ beside the
    // program, else the installed ../lib/qxhost/plugins.
    static std::string PluginFolder();

    std::vector<corvid::LoadedPlugin> Plugins() const;

private:
    struct Started {
        std::wstring pluginId;
        sof::framework::IObject* object = nullptr;
        sof::framework::IBundleActivator* activator = nullptr;
    };
    std::vector<Started> m_started;
    bool m_servicesStarted = false;
    bool m_stopped = false;
};

} // namespace qxhost
