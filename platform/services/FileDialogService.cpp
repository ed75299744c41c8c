#include "qxservices/FileDialogService.h"

#include "corvid/BundleContext.h"
#include "corvid/FileDialogs.h"
#include "corvid/GuiEnvironment.h"
#include "corvid/HostPaths.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <deque>
#include <iostream>
#include <mutex>

namespace qxservices {

struct CQxFileDialogService::Script {
    mutable std::mutex mutex;
    std::deque<std::wstring> answers;
    Request last;
};

namespace {

using Script = CQxFileDialogService::Script;


QString Q(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

// The folder itself when it exists, else its nearest existing parent.
QString NearestFolder(QString path)
{
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

// Whether the folder holds a file one of the patterns ("*.xmd") matches.
bool HoldsMatchingFile(const QString& folder, const QStringList& patterns)
{
    return !QDir(folder).entryList(patterns.isEmpty() ? QStringList{QStringLiteral("*")} : patterns,
                                   QDir::Files | QDir::Readable)
                .isEmpty();
}

class QxFileDialog final : public service::filedialog::IQxFileDialog {
public:
    explicit QxFileDialog(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    void SetProperties(const std::unordered_map<std::wstring, std::wstring>& properties) override
    {
        m_request.properties = properties;
    }
    void AddFilter(const std::wstring& displayName, const std::wstring& pattern) override
    {
        m_request.filters.emplace_back(displayName, pattern);
    }
    void SetTitle(const std::wstring& title) override { m_request.title = title; }
    void SetInitialLocation(const std::wstring& location) override { m_request.initialLocation = location; }

    std::wstring Open() override
    {
        {
            std::lock_guard lock(m_script->mutex);
            m_script->last = m_request;
            if (!m_script->answers.empty()) {
                std::wstring answer = m_script->answers.front();
                m_script->answers.pop_front();
                return answer;
            }
        }
        if (corvid::IsNonInteractive() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::cerr << tessel::text::ToUtf8(m_request.title) << ": 没有可选的文件\n";
            return {};
        }
        return Show();
    }

    void Release() override { delete this; }

private:
    std::wstring Show() const
    {
        QFileDialog dialog(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                             : QApplication::activeWindow());
        corvid::PrepareFileDialog(dialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setWindowTitle(Q(m_request.title));
        dialog.setObjectName(QStringLiteral("qx.filedialog"));
        QStringList filters;
        QStringList patterns;
        for (const auto& [name, pattern] : m_request.filters) {
            filters << (Q(name).contains(Q(pattern)) ? Q(name) : Q(name) + QStringLiteral(" (") + Q(pattern) + ")");
            patterns << Q(pattern);
        }
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        for (const auto& [key, value] : m_request.properties)
            dialog.setProperty(("qx." + tessel::text::ToUtf8(key)).c_str(), Q(value));

        // A folder, or a file whose folder is used (and whose name is proposed); a folder
        // not made yet (a new user's project folder) opens its nearest existing parent. A
        // folder that holds nothing to choose (a new user's empty project folder) gives
        // way to the shipped sample bills, when the installation has them; the folder
        // asked for stays one click away in the side bar.
        if (!m_request.initialLocation.empty()) {
            QFileInfo location(QString::fromStdString(tessel::path::ToPosix(m_request.initialLocation)));
            if (location.isFile()) {
                dialog.setDirectory(location.absolutePath());
                dialog.selectFile(location.fileName());
            } else {
                QString folder = NearestFolder(location.absoluteFilePath());
                const QString samples = QString::fromStdString(corvid::HostPaths::SampleBillsFolder());
                if (!HoldsMatchingFile(folder, patterns) && !samples.isEmpty() && HoldsMatchingFile(samples, patterns)) {
                    QList<QUrl> places = dialog.sidebarUrls();
                    if (!places.contains(QUrl::fromLocalFile(folder)))
                        places << QUrl::fromLocalFile(folder);
                    dialog.setSidebarUrls(places);
                    folder = samples;
                }
                dialog.setDirectory(folder);
            }
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return tessel::path::FromPosix(dialog.selectedFiles().front().toStdString());
    }

    std::shared_ptr<Script> m_script;
    CQxFileDialogService::Request m_request;
};

} // namespace

CQxFileDialogService::CQxFileDialogService() : m_script(std::make_shared<Script>()) {}

CQxFileDialogService::~CQxFileDialogService() = default;

service::filedialog::IQxFileDialog* CQxFileDialogService::CreateFileDialog()
{
    return new QxFileDialog(m_script);
}

void CQxFileDialogService::QueueAnswer(const std::wstring& hostPath)
{
    std::lock_guard lock(m_script->mutex);
    m_script->answers.push_back(hostPath);
}

void CQxFileDialogService::AnswerDuring(const std::wstring& hostPath, const std::function<void()>& action)
{
    struct ClearAtEnd {
        CQxFileDialogService& service;
        ~ClearAtEnd() { service.ClearAnswers(); }
    } clearAtEnd{*this};
    ClearAnswers();
    QueueAnswer(hostPath);
    action();
}

void CQxFileDialogService::ClearAnswers()
{
    std::lock_guard lock(m_script->mutex);
    m_script->answers.clear();
}

CQxFileDialogService::Request CQxFileDialogService::LastRequest() const
{
    std::lock_guard lock(m_script->mutex);
    return m_script->last;
}

std::shared_ptr<CQxFileDialogService> CQxFileDialogService::Registered(corvid::BundleContext& context)
{
    return std::dynamic_pointer_cast<CQxFileDialogService>(context.getService(L"qxfiledialogservicename"));
}

} // namespace qxservices
