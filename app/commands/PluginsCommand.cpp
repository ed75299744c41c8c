// qxhost plugins: load the plug-ins, start them, and show what each offers and what
// its plugin.xml asks for.

#include "../Command.h"
#include "../HostSession.h"
#include "../UserText.h"

#include "corvid/BundleContext.h"
#include "corvid/ExtensionRegistry.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <iostream>

namespace qxhost {

namespace {

std::string U8(const std::wstring& text)
{
    return Printable(tessel::text::ToUtf8(text));
}

// Every "class" attribute of the manifest's contributions, depth first, once each.
void CollectClasses(const rcp::IConfigurationElement& element, std::vector<std::wstring>& classes)
{
    const std::wstring key = element.getAttribute(L"class");
    if (!key.empty() && std::find(classes.begin(), classes.end(), key) == classes.end())
        classes.push_back(key);
    for (const auto& child : element.getChildren())
        if (child)
            CollectClasses(*child, classes);
}

std::vector<std::wstring> ManifestClasses(const corvid::LoadedPlugin& plugin)
{
    std::vector<std::wstring> classes;
    corvid::PluginManifest manifest;
    std::wstring error;
    // Read once already while loading; it is read again for its class attributes.
    if (!corvid::ReadPluginManifest(plugin.pluginXmlPath, manifest, error))
        return classes;
    for (const auto& [point, extension] : manifest.extensions)
        if (extension && extension->getConfigurationElement())
            CollectClasses(*extension->getConfigurationElement(), classes);
    return classes;
}

bool Creates(const corvid::LoadedPlugin& plugin, const std::wstring& key)
{
    sof::framework::IObject* object = plugin.createObject(key.c_str());
    const bool ok = object != nullptr;
    delete object;
    return ok;
}

int CheckPlugins(const std::vector<std::string>& words)
{
    for (const std::string& word : words)
        if (word != "--check")
            return Usage("plugins", (word.size() > 1 && word[0] == '-' ? L"未知选项 " : L"多余的参数 ") +
                                        tessel::text::FromUtf8(word));
    return ExitOk;
}

int RunPlugins(CommandArgs& args)
{
    std::vector<std::wstring> silentKeys;
    std::vector<std::wstring> missing;
    for (const corvid::LoadedPlugin& plugin : args.session->Plugins()) {
        std::cout << "插件 " << U8(plugin.id) << "\n"
                  << "  清单：  " << Printable(plugin.pluginXmlPath) << "\n"
                  << "  库：    " << Printable(plugin.libraryPath) << "\n"
                  << "  激活器：" << U8(plugin.activator) << "（已启动）\n"
                  << "  注册的类（" << plugin.classKeys.size() << "）：\n";
        for (const std::wstring& key : plugin.classKeys) {
            std::string verdict;
            if (key == plugin.activator) {
                // Created already: a second activator would replace the running one as
                // the plug-in's default.
                verdict = "可创建（正在运行的激活器）";
            } else if (Creates(plugin, key)) {
                verdict = "可创建";
            } else {
                verdict = "无法创建";
                silentKeys.push_back(key);
            }
            std::cout << "    " << U8(key) << "  " << verdict << "\n";
        }
        const std::vector<std::wstring> named = ManifestClasses(plugin);
        std::cout << "  清单指定的类（" << named.size() << "）：\n";
        for (const std::wstring& key : named) {
            // The framework creates a class through every loaded module, in load order.
            const bool registered =
                std::find(plugin.classKeys.begin(), plugin.classKeys.end(), key) != plugin.classKeys.end();
            sof::framework::IObject* object = registered ? nullptr : corvid::PluginRegistry::CreateObject(key);
            const bool found = registered || object;
            delete object;
            std::cout << "    " << U8(key) << "  " << (found ? "已注册" : "缺少") << "\n";
            if (!found)
                missing.push_back(key);
        }
    }
    std::cout << "服务：\n";
    for (const std::wstring& name : corvid::BundleContext::Host().getServiceNames())
        std::cout << "  " << U8(name) << "\n";
    std::cout.flush();
    auto list = [](const std::vector<std::wstring>& keys) {
        std::wstring text;
        for (const std::wstring& key : keys)
            text += (text.empty() ? L"" : L"、") + key;
        return text;
    };
    if (!silentKeys.empty())
        return Fail(L"注册的 " + std::to_wstring(silentKeys.size()) + L" 个类无法创建对象：" + list(silentKeys));
    // The framework creates an extension's classes when it is used (a wizard's when the
    // user picks it): a plug-in that names more than it builds still runs, so a missing
    // class fails the command only when asked to check.
    const bool check = !args.words.empty();
    if (!missing.empty()) {
        const std::wstring what =
            L"插件清单指定的 " + std::to_wstring(missing.size()) + L" 个类没有模块提供：" + list(missing);
        if (check)
            return Fail(what);
        Warn(what);
    }
    if (!std::cout.good())
        return Fail(L"无法写出插件列表（标准输出已关闭或已满）");
    return ExitOk;
}

} // namespace

QX_COMMAND("plugins", "[--check]", "加载并启动插件，列出各插件注册的类、插件清单指定的类和已注册的服务",
           "每个插件显示：插件清单（plugin.xml）、库、激活器；模块注册的每个类，各创建一次以确认可以创建；\n"
           "插件清单中 class 属性指定的每个类（向导、向导页），标明已注册或缺少。\n"
           "注册的类无法创建对象时，列表照常输出，标准错误输出一行原因，退出码为 1。\n"
           "清单指定的类没有任何已加载的模块提供时，标为缺少并在标准错误输出一行警告；\n"
           "框架在用到时才创建这些类，所以退出码仍为 0，加 --check 时为 1。\n"
           "插件目录：程序旁的 plugins/，或 QX_PLUGIN_DIR。\n",
           false, true, CheckPlugins, RunPlugins, "", "--check");

} // namespace qxhost
