#include "templates/CBuildTemplateDataRunner.h"

#include "common/ModuleSupport.h"
#include "templates/CreationRoot.h"
#include "templates/SubstitutePlaceholders.h"
#include "templates/TemplateFileReader.h"
#include "tessel/FileToolkit.h"
#include "tessel/Log.h"

#include <algorithm>

namespace {

const std::wstring CategoryWord = L"项目类别";
const std::wstring MissingFile = L"文件不存在！";

} // namespace

CBuildTemplateDataRunner::CBuildTemplateDataRunner(tessel::share_ptr<rcp::wizard::DialogSettings> settings,
                                                   std::vector<IBuildTemplateData*> builders)
    : m_settings(std::move(settings)), m_builders(std::move(builders))
{
}

bool CBuildTemplateDataRunner::Run(std::wstring& error)
{
    using tessel::commkit::CBLog;
    m_missing.clear();
    if (!m_settings)
        return true;
    for (IBuildTemplateData* builder : m_builders) {
        if (!builder)
            continue;
        std::wstring path = m_settings->get(builder->GetTemplateName());
        if (path.empty())
            continue;
        common::ReplaceAll(path, CategoryWord, builder->GetCategoryName());
        std::wstring refusedKey;
        if (!SubstitutePlaceholders(path, *m_settings, false, &refusedKey)) {
            const std::wstring full = ResolveTemplatePath(path);
            Missing(full);
            CBLog::WriteLog(0, full + L"：“" + refusedKey + L"”的值含有“\\”、“:”或控制字符，不能用于文件名");
            continue;
        }
        path = ResolveTemplatePath(path);
        if (!tessel::commkit::CFileToolkit::FileExist(path)) {
            Missing(path);
            continue;
        }
        if (!builder->Build(path, error)) {
            if (error.empty())
                error = TemplateFailure(path, L"模板数据未能生成");
            return false;
        }
    }
    return true;
}

void CBuildTemplateDataRunner::Missing(const std::wstring& path)
{
    tessel::commkit::CBLog::WriteLog(0, path + MissingFile);
    if (std::find(m_missing.begin(), m_missing.end(), path) == m_missing.end())
        m_missing.push_back(path);
}

std::wstring CBuildTemplateDataRunner::ResolveTemplatePath(const std::wstring& path) const
{
    const rcp::wizard::DialogSettings none(L"");
    return GetCreationRoot(m_settings ? *m_settings : none) + path;
}
