// qxhost plugins: load the plug-ins, start them, and show what each offers.

#include "../Command.h"
#include "../HostSession.h"

#include "corvid/BundleContext.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <iostream>

namespace qxhost {

namespace {

std::string U8(const std::wstring& text)
{
    return tessel::text::ToUtf8(text);
}

int RunPlugins(CommandArgs& args)
{
    if (!args.words.empty()) {
        std::cerr << "qxhost: plugins takes no arguments\n";
        return ExitUsage;
    }
    bool allAnswer = true;
    for (const corvid::LoadedPlugin& plugin : args.session->Plugins()) {
        std::cout << "plug-in " << U8(plugin.id) << "\n"
                  << "  manifest:  " << plugin.pluginXmlPath << "\n"
                  << "  library:   " << plugin.libraryPath << "\n"
                  << "  activator: " << U8(plugin.activator) << " (started)\n"
                  << "  class keys (" << plugin.classKeys.size() << "):\n";
        for (const std::wstring& key : plugin.classKeys) {
            std::string verdict;
            if (key == plugin.activator) {
                // Created already: a second activator would replace the running one as
                // the plug-in's default.
                verdict = "ok (the running activator)";
            } else {
                sof::framework::IObject* object = plugin.createObject(key.c_str());
                verdict = object ? "ok" : "NO OBJECT";
                allAnswer = allAnswer && object;
                delete object;
            }
            std::cout << "    " << U8(key) << "  " << verdict << "\n";
        }
    }
    std::cout << "services:\n";
    for (const std::wstring& name : corvid::BundleContext::Host().getServiceNames())
        std::cout << "  " << U8(name) << "\n";
    if (!allAnswer) {
        std::cerr << "qxhost: a registered class key answered no object\n";
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace

QX_COMMAND("plugins", "", "load the plug-ins, start them, list their class keys and the registered services",
           false, true, RunPlugins);

} // namespace qxhost
