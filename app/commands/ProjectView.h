#pragma once

// What qxhost inspect shows of a project, as one value tree that is printed either as
// JSON or as indented text (docs/inspect.md).

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VemoProjectLib {
class IBillProject;
}

namespace qxhost::inspect {

struct Value {
    enum class Kind { Null, Bool, Number, Text, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    double number = 0.0;
    std::string text; // UTF-8
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;

    static Value Bool(bool on);
    static Value Number(double value);
    static Value Text(std::string utf8);
    static Value Text(const std::wstring& text);
    static Value Array();
    static Value Object();

    Value& Add(Value item);
    Value& Set(const std::string& key, Value value);
    // Null value when the member is missing.
    const Value& Get(const std::string& key) const;
    bool IsScalar() const { return kind != Kind::Array && kind != Kind::Object; }
};

// The report of an opened project; passwords show as "(已设置)", never their verifiers.
Value Collect(VemoProjectLib::IBillProject& project, const std::wstring& path);

std::string ToJson(const Value& report);
std::string ToText(const Value& report);
// A number as the file would hold it (shortest exact form).
std::string FormatNumber(double value);

} // namespace qxhost::inspect
