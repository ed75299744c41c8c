#include "sof/framework/Logger.h"

#include "corvid/LogFormat.h"
#include "corvid/LogObserver.h"
#include "tessel/LogSink.h"

#include <map>
#include <memory>
#include <mutex>

namespace corvid {

std::wstring FillPlaceholders(const std::wstring& message, const std::wstring& arg1, const std::wstring& arg2)
{
    std::wstring out;
    out.reserve(message.size() + arg1.size() + arg2.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == L'%' && i + 1 < message.size() && (message[i + 1] == L'1' || message[i + 1] == L'2')) {
            out += message[i + 1] == L'1' ? arg1 : arg2;
            ++i;
        } else {
            out += message[i];
        }
    }
    return out;
}

std::wstring FormatLogLine(int level, const std::wstring& loggerName, const std::wstring& message)
{
    return L"L" + std::to_wstring(level) + L" " + loggerName + L": " + message;
}

namespace {

struct Observers {
    std::mutex mutex;
    std::map<std::wstring, LogObserverFn> byName;
};

Observers& GetObservers()
{
    static Observers observers;
    return observers;
}

void Notify(const std::wstring& name, int level, const std::wstring& message)
{
    Observers& observers = GetObservers();
    LogObserverFn observer;
    {
        std::lock_guard lock(observers.mutex);
        auto it = observers.byName.find(name);
        if (it == observers.byName.end())
            return;
        observer = it->second;
    }
    observer(level, message);
}

class HostLogger : public sof::framework::Logger {
public:
    explicit HostLogger(std::wstring name) : m_name(std::move(name)) {}

    const std::wstring& getName() const override { return m_name; }
    void log(int level, const std::wstring& message) override { write(level, message); }
    void log(int level, const std::wstring& message, const std::wstring& arg1) override
    {
        write(level, FillPlaceholders(message, arg1, std::wstring()));
    }
    void log(int level, const std::wstring& message, const std::wstring& arg1, const std::wstring& arg2) override
    {
        write(level, FillPlaceholders(message, arg1, arg2));
    }

private:
    void write(int level, const std::wstring& message)
    {
        tessel::log::Write(FormatLogLine(level, m_name, message));
        Notify(m_name, level, message);
    }

    std::wstring m_name;
};

} // namespace

ScopedLogObserver::ScopedLogObserver(std::wstring loggerName, LogObserverFn observer) : m_name(std::move(loggerName))
{
    Observers& observers = GetObservers();
    std::lock_guard lock(observers.mutex);
    observers.byName[m_name] = std::move(observer);
}

ScopedLogObserver::~ScopedLogObserver()
{
    Observers& observers = GetObservers();
    std::lock_guard lock(observers.mutex);
    observers.byName.erase(m_name);
}

} // namespace corvid

namespace sof::framework {

Logger* LoggerFactory::getLogger(const std::wstring& name)
{
    // Loggers live until exit: callers keep the pointer in statics of their own.
    static std::mutex mutex;
    static auto* loggers = new std::map<std::wstring, std::unique_ptr<Logger>>();
    std::lock_guard lock(mutex);
    auto& slot = (*loggers)[name];
    if (!slot)
        slot = std::make_unique<corvid::HostLogger>(name);
    return slot.get();
}

} // namespace sof::framework
