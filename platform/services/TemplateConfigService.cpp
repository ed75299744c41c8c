#include "qxservices/TemplateConfigService.h"

#include "RuleSet.h"

#include "tessel/RegularFile.h"

#include "tessel/HostPath.h"
#include "tessel/Log.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

namespace qxservices {

namespace {

using Bill_Rcp::Service_Rcp::ConditionMap;
// A monotonic clock that costs a few nanoseconds; its ticks of a few milliseconds are
// fine for deciding when to look at a rule file again.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
    }
};

// Each service's identity for the per-thread memo; never reused.
std::atomic<unsigned long long> g_nextServiceId{1};

// The rule set a thread used last, so that the rows of one table, asked one after the
// other with the same file, skip the lock and the front cache. Valid while its
// check holds (the recheck interval), exactly like an entry of the front cache.
struct LastSource {
    unsigned long long service = 0;
    bool plugin = false;
    std::wstring key;
    Clock::time_point checked;
    std::shared_ptr<const rules::RuleSet> rules;
};
thread_local LastSource t_last;

// A pair of the map as the memo saw it; only the value of a key that can decide a
// match (one a rule of the set asks, or one that names the rule file) is compared.
struct KeptPair {
    std::wstring key;
    std::wstring value;
    bool decides;
};

// What a thread matched last: the rule set, the condition map it was asked under (its
// pairs in the map's own order) and each code's match under that map. The rows of one
// table are asked one after the other under the same map, each for formula, second and
// third value: each code's rules are then matched once for the table, and every further
// lookup compares the map with the pairs kept and finds the code's answer. Valid while
// the set's check holds, as an entry of the front cache.
//
// The map a lookup comes with is compared with the pairs kept only when it is another
// map or has changed since (its stamp, ConditionMap): the rows of one table cost one
// comparison, not one a lookup.
struct MatchMemo {
    unsigned long long service = 0;
    Clock::time_point checked;
    std::shared_ptr<const rules::RuleSet> rules;
    std::vector<KeptPair> conditions;
    const ConditionMap* map = nullptr; // the map last found to hold the pairs kept
    std::uint64_t stamp = 0;           // and its stamp then
    std::unordered_map<std::wstring, const rules::Rule*> byCode; // null: no rule matches
    const std::wstring* lastCode = nullptr; // the key in byCode of the last lookup
    const rules::Rule* lastRule = nullptr;
};
thread_local MatchMemo t_memo;

// The calling thread's memo, asked for once a lookup: a reference to a thread_local is
// otherwise looked up again after every call the lookup makes (one call into the
// dynamic linker each time, in a shared library).
[[gnu::noinline]] MatchMemo& ThreadMemo() { return t_memo; }

// Codes kept under one map before the memo starts afresh (a table has a few hundred).
constexpr std::size_t kMaxMemoCodes = 4096;

// Condition texts are a few characters long: a loop beats a call to wmemcmp.
bool SameText(const std::wstring& a, const std::wstring& b)
{
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    const wchar_t* x = a.data();
    const wchar_t* y = b.data();
    for (std::size_t i = 0; i < size; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

bool SamePairs(const std::vector<KeptPair>& pairs, const ConditionMap& map)
{
    if (pairs.size() != map.size())
        return false;
    auto pair = pairs.begin();
    for (const auto& [key, value] : map) {
        if (!SameText(pair->key, key) || (pair->decides && !SameText(pair->value, value)))
            return false;
        ++pair;
    }
    return true;
}

const std::wstring kPathKey = L"配置文件路径";
const std::wstring kPluginKey = L"插件名称";
const std::wstring kRegionKey = L"地区类型";
const std::wstring kLocationCode = L"工程所在地";

// Front caches are keyed by text from outside; past this size they start afresh.
constexpr std::size_t kMaxSources = 256;
constexpr std::size_t kMaxLoggedReasons = 256;

// What decides whether a file must be read again.
struct Stamp {
    std::string real;
    dev_t device = 0;
    ino_t inode = 0;
    long long mtimeNs = 0;
    off_t size = 0;
    bool operator==(const Stamp&) const = default;
};

const std::wstring* Lookup(const ConditionMap& map, const std::wstring& key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The rule files of a folder, by name.
std::vector<std::string> RuleFilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xmd") == 0)
            files.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

// Each field's out text; null where the lookup has no such out.
struct Outs {
    std::wstring* formula = nullptr;
    std::wstring* suffix = nullptr;
    std::wstring* second = nullptr;
    std::wstring* third = nullptr;
};

// The locations of every region, for the code "工程所在地" without a region: the
// comma fields of the matching rules in file order, each once, empty ones left out.
std::wstring AllLocations(const std::vector<const rules::Rule*>& matched)
{
    std::vector<std::wstring> seen;
    std::wstring joined;
    for (const rules::Rule* rule : matched) {
        std::size_t start = 0;
        while (start <= rule->formula.size()) {
            std::size_t end = rule->formula.find(L',', start);
            if (end == std::wstring::npos)
                end = rule->formula.size();
            std::wstring location = rule->formula.substr(start, end - start);
            if (!location.empty() && std::find(seen.begin(), seen.end(), location) == seen.end()) {
                if (!joined.empty())
                    joined += L',';
                joined += location;
                seen.push_back(std::move(location));
            }
            start = end + 1;
        }
    }
    return joined;
}

} // namespace

struct CTemplateConfigService::State {
    explicit State(Options o) : options(std::move(o)) {}

    struct Parsed {
        Stamp stamp;
        std::shared_ptr<const rules::RuleList> rules;
    };
    struct Source {
        bool known = false;
        Clock::time_point checked;
        std::vector<Stamp> stamps;
        std::shared_ptr<const rules::RuleSet> rules; // null: no rule file
    };

    const Options options;
    const unsigned long long id = g_nextServiceId++;
    mutable std::mutex mutex;
    std::unordered_map<std::string, Parsed> files;     // by real path
    std::unordered_map<std::wstring, Source> byPath;   // by "配置文件路径"
    std::unordered_map<std::wstring, Source> byPlugin; // by "插件名称"
    std::unordered_set<std::wstring> logged;
    std::size_t parses = 0;

    // Called with the lock held.
    void LogOnce(const std::wstring& reason)
    {
        if (logged.size() >= kMaxLoggedReasons || !logged.insert(reason).second)
            return;
        tessel::commkit::CBLog::WriteLog(1, L"模板配置服务：" + reason);
    }

    // A missing file is no error; something that is not a regular file is logged.
    bool StampOf(const std::string& path, Stamp& stamp)
    {
        char real[PATH_MAX];
        if (!::realpath(path.c_str(), real))
            return false;
        struct stat st {};
        if (::stat(real, &st) != 0)
            return false;
        if (!S_ISREG(st.st_mode)) {
            LogOnce(L"规则文件 " + tessel::path::FromPosix(path) + L" 不是普通文件，不读");
            tessel::file::NoteUnusableFile(path, L"不是普通文件");
            return false;
        }
        stamp.real = real;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        stamp.size = st.st_size;
        return true;
    }

    std::shared_ptr<const rules::RuleList> RulesOf(const Stamp& stamp)
    {
        Parsed& parsed = files[stamp.real];
        if (!parsed.rules || !(parsed.stamp == stamp)) {
            parsed.rules = rules::ParseRuleFile(stamp.real);
            parsed.stamp = stamp;
            ++parses;
        }
        return parsed.rules;
    }

    std::vector<std::string> PluginRuleFiles(const std::wstring& plugin)
    {
        const std::string home = options.home ? options.home() : std::string();
        if (home.empty()) {
            LogOnce(L"不知道安装目录，插件“" + plugin + L"”没有规则文件");
            return {};
        }
        const std::string tail = std::string("/") + RuleFolder();
        // A name that could leave the installation falls back to the system folder.
        const bool plain = plugin.find_first_of(L"\\/") == std::wstring::npos && plugin != L"." && plugin != L"..";
        if (plain) {
            const std::string own = home + "/plugins/" + tessel::text::ToUtf8(plugin) + tail;
            if (IsFolder(own))
                return RuleFilesIn(own);
        }
        return RuleFilesIn(home + tail);
    }

    std::shared_ptr<const rules::RuleSet> RuleSetOf(bool plugin, const std::wstring& key)
    {
        const Clock::time_point now = Clock::now();
        LastSource& last = t_last;
        if (last.service == id && last.plugin == plugin && now - last.checked < options.recheck && last.key == key)
            return last.rules;
        Clock::time_point checked;
        std::shared_ptr<const rules::RuleSet> set = CheckedRuleSetOf(plugin, key, checked);
        last.service = id;
        last.plugin = plugin;
        last.key = key;
        last.checked = checked;
        last.rules = set;
        return set;
    }

    std::shared_ptr<const rules::RuleSet> CheckedRuleSetOf(bool plugin, const std::wstring& key,
                                                           Clock::time_point& checked)
    {
        std::lock_guard lock(mutex);
        auto& sources = plugin ? byPlugin : byPath;
        if (sources.size() >= kMaxSources && !sources.count(key))
            sources.clear();
        Source& source = sources[key];
        const Clock::time_point now = Clock::now();
        if (source.known && now - source.checked < options.recheck) {
            checked = source.checked;
            return source.rules;
        }

        std::vector<std::string> paths;
        if (plugin)
            paths = PluginRuleFiles(key);
        else
            paths.push_back(tessel::path::ToPosix(key));
        std::vector<Stamp> stamps;
        for (const std::string& path : paths) {
            Stamp stamp;
            if (StampOf(path, stamp))
                stamps.push_back(std::move(stamp));
        }
        source.checked = checked = now;
        if (source.known && stamps == source.stamps)
            return source.rules;

        std::vector<std::shared_ptr<const rules::RuleList>> lists;
        for (const Stamp& stamp : stamps)
            lists.push_back(RulesOf(stamp));
        source.rules = stamps.empty() ? nullptr : std::make_shared<const rules::RuleSet>(std::move(lists));
        source.stamps = std::move(stamps);
        source.known = true;
        return source.rules;
    }

    // The code's match under the map: the memo's answer while the memo holds (the same
    // map, the set's check still good); else the set the map names, looked up afresh.
    bool Find(const std::wstring& code, const ConditionMap& conditions, const Outs& outs)
    {
        if (outs.formula && code == kLocationCode)
            return FindLocation(code, conditions, outs);
        MatchMemo& memo = ThreadMemo();
        const bool known = memo.service == id && memo.rules;
        const bool unchanged = known && memo.map == &conditions && memo.stamp == conditions.Stamp();
        const bool sameMap = unchanged || (known && SamePairs(memo.conditions, conditions));
        if (!sameMap || Clock::now() - memo.checked >= options.recheck) {
            std::shared_ptr<const rules::RuleSet> set = SetFor(code, conditions);
            if (!set)
                return false;
            if (!sameMap || set != memo.rules) {
                memo.service = id;
                memo.rules = std::move(set);
                memo.conditions.clear();
                for (const auto& [key, value] : conditions)
                    memo.conditions.push_back(
                        {key, value, key == kPathKey || key == kPluginKey || memo.rules->AsksFor(key)});
                memo.byCode.clear();
                memo.lastCode = nullptr;
            }
            memo.checked = t_last.checked;
        }
        memo.map = &conditions;
        memo.stamp = conditions.Stamp();
        NoteDamaged(*memo.rules);
        return Answer(MatchOf(memo, code, conditions), outs);
    }

    // A lookup in a set with a file that could not be read may miss the rule it needed:
    // the file is noted for the calling thread, as a damaged file every reader notes, so
    // that a creation reports it instead of a project without those rules.
    static void NoteDamaged(const rules::RuleSet& set)
    {
        for (const auto& file : set.Damaged())
            tessel::file::NoteUnusableFile(file->path, file->damaged);
    }

    // The memo's answer for the code, matched once under its map.
    static const rules::Rule* MatchOf(MatchMemo& memo, const std::wstring& code, const ConditionMap& conditions)
    {
        if (memo.lastCode && SameText(*memo.lastCode, code))
            return memo.lastRule;
        if (memo.byCode.size() >= kMaxMemoCodes) {
            memo.byCode.clear();
            memo.lastCode = nullptr;
        }
        auto [it, added] = memo.byCode.try_emplace(code, nullptr);
        if (added)
            it->second = memo.rules->Match(code, conditions);
        memo.lastCode = &it->first;
        memo.lastRule = it->second;
        return it->second;
    }

    static bool Answer(const rules::Rule* rule, const Outs& outs)
    {
        if (!rule)
            return false;
        if (outs.formula)
            *outs.formula = rule->formula;
        if (outs.suffix)
            *outs.suffix = rule->suffix;
        if (outs.second)
            *outs.second = rule->second;
        if (outs.third)
            *outs.third = rule->third;
        return true;
    }

    // The rule set the map names: its "配置文件路径", else its "插件名称" (null, logged,
    // when it names neither).
    std::shared_ptr<const rules::RuleSet> SetFor(const std::wstring& code, const ConditionMap& conditions)
    {
        const std::wstring* path = Lookup(conditions, kPathKey);
        const std::wstring* plugin = path && !path->empty() ? nullptr : Lookup(conditions, kPluginKey);
        if (path && !path->empty())
            return RuleSetOf(false, *path);
        if (plugin && !plugin->empty())
            return RuleSetOf(true, *plugin);
        std::lock_guard lock(mutex);
        LogOnce(L"查找代码“" + code + L"”的条件中既没有“配置文件路径”也没有“插件名称”，不知道用哪个规则文件，未找到");
        return nullptr;
    }

    // "工程所在地": with a region the rule of that region, without one the locations of
    // every region.
    bool FindLocation(const std::wstring& code, const ConditionMap& conditions, const Outs& outs)
    {
        const std::shared_ptr<const rules::RuleSet> set = SetFor(code, conditions);
        if (!set)
            return false;
        NoteDamaged(*set);
        const std::wstring* region = Lookup(conditions, kRegionKey);
        if (region && !region->empty())
            return Answer(set->Match(code, conditions), outs);
        const std::vector<const rules::Rule*> matched = set->MatchIgnoring(code, conditions, kRegionKey);
        if (matched.empty())
            return false;
        *outs.formula = AllLocations(matched);
        outs.suffix->clear();
        return true;
    }
};

CTemplateConfigService::CTemplateConfigService(Options options) : m_state(std::make_unique<State>(std::move(options)))
{
}

CTemplateConfigService::~CTemplateConfigService() = default;

bool CTemplateConfigService::FindFormula(const std::wstring& code, const std::wstring&, ConditionMap& conditions,
                                         std::wstring& value, std::wstring& suffix)
{
    Outs outs;
    outs.formula = &value;
    outs.suffix = &suffix;
    return m_state->Find(code, conditions, outs);
}

bool CTemplateConfigService::FindSecondValue(const std::wstring& code, const std::wstring&, ConditionMap& conditions,
                                             std::wstring& value)
{
    Outs outs;
    outs.second = &value;
    return m_state->Find(code, conditions, outs);
}

bool CTemplateConfigService::FindThirdValue(const std::wstring& code, const std::wstring&, ConditionMap& conditions,
                                            std::wstring& value)
{
    Outs outs;
    outs.third = &value;
    return m_state->Find(code, conditions, outs);
}

std::size_t CTemplateConfigService::ParseCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->parses;
}

const char* CTemplateConfigService::RuleFolder()
{
    return "Template/工程方案模板/模板配置";
}

} // namespace qxservices
