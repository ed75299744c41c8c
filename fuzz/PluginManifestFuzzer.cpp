// The plugin.xml reader and the extension registry it fills. Properties:
//   - a refused manifest gives a reason naming the file and leaves the manifest as it was;
//   - an accepted one has a plug-in id, every extension a point, and the registry
//     answers every extension under its point, with the configuration elements
//     walkable to the bottom (as the module walks them for its wizard pages).

#include "FuzzSupport.h"

#include "corvid/ExtensionRegistry.h"
#include "tessel/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

// Reads every name and attribute below element; answers the number of elements.
std::size_t Walk(const tessel::share_ptr<rcp::IConfigurationElement>& element, std::size_t depth)
{
    if (!element)
        qxfuzz::Finding("the registry's elements are whole", "a null configuration element");
    if (depth > 300)
        qxfuzz::Finding("the registry's elements are whole", "elements nested deeper than the reader allows");
    std::size_t count = 1;
    (void)element->getName();
    for (const auto& [name, value] : element->getAttributes())
        if (element->getAttribute(name).empty() && !value.empty())
            qxfuzz::Finding("attributes read back", "attribute " + tessel::text::ToUtf8(name) + " reads empty");
    for (const auto& child : element->getChildren())
        count += Walk(child, depth + 1);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file = qxfuzz::Scratch() + "/plugin.xml";
    if (!qxfuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size)))
        qxfuzz::Finding("set-up", "cannot write " + file);

    corvid::PluginManifest manifest;
    manifest.id = L"untouched";
    std::wstring error;
    if (!corvid::ReadPluginManifest(file, manifest, error)) {
        if (error.find(L"plugin.xml") == std::wstring::npos)
            qxfuzz::Finding("a refused manifest gives a reason naming the file", tessel::text::ToUtf8(error));
        if (manifest.id != L"untouched" || !manifest.extensions.empty())
            qxfuzz::Finding("a refused manifest changes nothing", "the manifest was filled");
        return 0;
    }
    if (manifest.id.empty())
        qxfuzz::Finding("an accepted manifest has an id", "empty id");

    corvid::ExtensionRegistry registry;
    registry.AddManifest(manifest);
    std::map<std::wstring, std::size_t> perPoint;
    for (const auto& [point, extension] : manifest.extensions) {
        if (point.empty())
            qxfuzz::Finding("every extension has a point", "an extension with an empty point");
        if (!extension || extension->getContributor() != manifest.id)
            qxfuzz::Finding("every extension names its plug-in", "contributor differs from the id");
        if (extension->getConfigurationElement()->getName() != L"extension")
            qxfuzz::Finding("an extension's element is <extension>",
                            tessel::text::ToUtf8(extension->getConfigurationElement()->getName()));
        Walk(extension->getConfigurationElement(), 0);
        ++perPoint[point];
    }
    for (const auto& [point, count] : perPoint) {
        auto answered = registry.getExtensionPoint(point);
        if (!answered || answered->getId() != point || answered->getExtensions().size() != count)
            qxfuzz::Finding("the registry answers every extension under its point", tessel::text::ToUtf8(point));
    }
    return 0;
}
