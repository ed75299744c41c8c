#pragma once

// Loaded plug-in modules and their object entries. Platform code only.
//
// The host loads a module's library with dlopen (RTLD_NODELETE: it is never
// unloaded before exit), reads its plugin.xml into the extension registry and
// records the module's createObject entry here, so that the framework can create the
// objects that extensions name by class key (wizards, pages).

#include "sof/framework/IObject.h"

#include <string>
#include <vector>

namespace corvid {

using CreateObjectFn = sof::framework::IObject* (*)(const wchar_t* key);

struct CORVID_API LoadedPlugin {
    std::wstring id;          // plug-in id from plugin.xml
    std::string libraryPath;  // POSIX path of the module library
    std::string pluginXmlPath;
    std::wstring activator;   // class key of the activator, from plugin.xml
    CreateObjectFn createObject = nullptr;
    // Class keys the module registered while it loaded, in registration order, as its
    // object registry reported them to the "ObjectCreation" logger.
    std::vector<std::wstring> classKeys;
};

class CORVID_API PluginRegistry {
public:
    // Loads the library and its plugin.xml (the extension registry takes the plug-in's
    // extensions). False with a one-line reason when either cannot be read.
    static bool Load(const std::string& pluginXmlPath, const std::string& libraryPath, std::wstring& error);

    // Creates an object by class key through the loaded modules, in load order; null
    // when no module knows the key. The caller owns the object.
    static sof::framework::IObject* CreateObject(const std::wstring& key);

    static std::vector<LoadedPlugin> Plugins();
};

} // namespace corvid
