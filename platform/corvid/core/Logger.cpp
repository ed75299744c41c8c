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

tessel::log::Level LoggerLevel(const std::wstring& loggerName, int level)
{
    // The object registry traces every step of every lookup (some at level 1): that
    // is debugging output, however it is numbered.
    return loggerName == L"ObjectCreation" ? tessel::log::Level::Debug : tessel::log::LevelOfNumber(level);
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

bool Observed(const std::wstring& name)
{
    Observers& observers = GetObservers();
    std::lock_guard lock(observers.mutex);
    return observers.byName.count(name) != 0;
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
    void log(int level, const std::wstring& message) override { write(level, message, nullptr, nullptr); }
    void log(int level, const std::wstring& message, const std::wstring& arg1) override
    {
        write(level, message, &arg1, nullptr);
    }
    void log(int level, const std::wstring& message, const std::wstring& arg1, const std::wstring& arg2) override
    {
        write(level, message, &arg1, &arg2);
    }

private:
    // A line nobody wants (a debug line with debug lines off, no observer) costs no
    // formatting: the object registry logs every lookup.
    void write(int level, const std::wstring& message, const std::wstring* arg1, const std::wstring* arg2)
    {
        const tessel::log::Level kind = LoggerLevel(m_name, level);
        const bool logged = tessel::log::Wanted(kind);
        if (!logged && !Observed(m_name))
            return;
        const std::wstring filled =
            arg1 ? FillPlaceholders(message, *arg1, arg2 ? *arg2 : std::wstring()) : message;
        if (logged)
            tessel::log::Write(kind, m_name, filled);
        Notify(m_name, level, filled);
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
