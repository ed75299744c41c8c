#pragma once

#include "rcp/wizard/DialogSettings.h"
#include "templates/IBuildTemplateData.h"

#include <vector>

// Runs the template data builders of one creation: finds each builder's template file
// through the creation settings and hands it to the builder. Does not own the builders.
class CBuildTemplateDataRunner {
public:
    CBuildTemplateDataRunner() = default;
    CBuildTemplateDataRunner(tessel::share_ptr<rcp::wizard::DialogSettings> settings,
                             std::vector<IBuildTemplateData*> builders);

    void SetSettings(tessel::share_ptr<rcp::wizard::DialogSettings> settings) { m_settings = std::move(settings); }
    void SetBuilders(std::vector<IBuildTemplateData*> builders) { m_builders = std::move(builders); }

    // Runs the builders in list order. A builder without a template path is skipped; a
    // template file that is missing, or whose name would take a refused settings value,
    // is logged ("...文件不存在！") and skipped. False as soon as a Build fails (later
    // builders do not run; error then names the template file and what failed).
    bool Run(std::wstring& error);

    // The creation root (GetCreationRoot) followed by the path.
    std::wstring ResolveTemplatePath(const std::wstring& path) const;

    // The template files the last Run skipped as missing (each once, in list order): the
    // project then lacks what they would have filled.
    const std::vector<std::wstring>& MissingFiles() const { return m_missing; }

private:
    void Missing(const std::wstring& path);

    tessel::share_ptr<rcp::wizard::DialogSettings> m_settings;
    std::vector<IBuildTemplateData*> m_builders;
    std::vector<std::wstring> m_missing;
};
