/*
 * Derives the folder that relative template paths start from by cutting whole "Template\"
 * components out of the plug-in path, with the application root as fallback.
 */
#include "templates/CreationRoot.h"

#include "tessel/FileToolkit.h"

namespace {

const std::wstring TemplateFolder = L"Template\\";

} // namespace

std::wstring RemoveTemplateFolder(const std::wstring& path)
{
    std::wstring result = path;
    std::size_t at = result.find(TemplateFolder);
    while (at != std::wstring::npos) {
        // In "D:\MyTemplate\" the match at 5 follows a 'y', so it is kept and the search moves on
        // by one.
        if (at == 0 || result[at - 1] == L'\\' || result[at - 1] == L'/') {
            result.erase(at, TemplateFolder.size());
            // What follows now starts a component too ("Template\Template\").
            at = result.find(TemplateFolder, at);
        } else {
            at = result.find(TemplateFolder, at + 1);
        }
    }
    return result;
}

std::wstring GetCreationRoot(const rcp::wizard::DialogSettings& settings)
{
    std::wstring root = RemoveTemplateFolder(settings.get(L"插件路径"));
    if (root.empty())
        root = tessel::commkit::CFileToolkit::FormatDirectory(settings.get(L"应用程序根目录"));
    return root;
}
