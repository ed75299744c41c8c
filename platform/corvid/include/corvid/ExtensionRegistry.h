#pragma once

// The host's extension registry, filled from the plugin.xml of every loaded plug-in.
// Platform code only; the module sees it through rcp::Platform::getExtensionRegistry.

#include "rcp/extension/ExtensionRegistry.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace corvid {

// What one plugin.xml declares.
struct CORVID_API PluginManifest {
    std::wstring id;
    std::wstring name;
    std::wstring library;   // library file, relative to the plugin.xml's folder
    std::wstring activator; // class key of the activator
    // (extension point id, the extension) in document order
    std::vector<std::pair<std::wstring, tessel::share_ptr<rcp::IExtension>>> extensions;
};

// Reads a plugin.xml (POSIX path). False with a one-line reason when the file is
// missing, malformed, or lacks the plug-in id or an extension's point.
CORVID_API bool ReadPluginManifest(const std::string& posixPath, PluginManifest& manifest, std::wstring& error);

class CORVID_API ExtensionRegistry : public rcp::IExtensionRegistry {
public:
    tessel::share_ptr<rcp::IExtensionPoint> getExtensionPoint(const std::wstring& id) const override;

    // Adds the manifest's extensions after those already known.
    void AddManifest(const PluginManifest& manifest);
    void Clear();

    static ExtensionRegistry& Instance();

private:
    mutable std::mutex m_mutex;
    std::map<std::wstring, std::vector<tessel::share_ptr<rcp::IExtension>>> m_points;
};

} // namespace corvid
