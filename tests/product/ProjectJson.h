#pragma once

// Reading `qxhost inspect --json` in the product's tests: the document of a file, entries by
// kind, rows and nodes found at any depth, the information items.

#include "../e2e/HostProcess.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace producttest {

// The JSON form of the project file, inspected with the user folder given (a throwaway
// one by default).
inline QJsonObject InspectJson(const std::string& file, const std::string& user = qxtest::IsolatedUserFolder() + "/inspect")
{
    const qxtest::ProcessResult result = qxtest::RunHost(user, {"inspect", file, "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).object();
}

// The entry of the list ("costTables", "layers") of that kind; empty when there is none.
inline QJsonObject ByKind(const QJsonObject& project, const char* list, int kind)
{
    for (const QJsonValue& entry : project[list].toArray())
        if (entry["kind"].toInt() == kind)
            return entry.toObject();
    return {};
}

// The first entry, depth first through the children under `children`, whose `key` is the
// value; empty when there is none.
inline QJsonObject FindEntry(const QJsonArray& entries, const char* children, const char* key, const QString& value)
{
    for (const QJsonValue& entry : entries) {
        if (entry[key].toString() == value)
            return entry.toObject();
        if (QJsonObject found = FindEntry(entry[children].toArray(), children, key, value); !found.isEmpty())
            return found;
    }
    return {};
}

inline QJsonObject FindRow(const QJsonArray& rows, const QString& code) { return FindEntry(rows, "rows", "code", code); }

// A row of a cost table of that kind, by code.
inline QJsonObject CostRow(const QJsonObject& project, int table, const char* code)
{
    return FindRow(ByKind(project, "costTables", table)["rows"].toArray(), QString::fromUtf8(code));
}

inline std::map<QString, QString> InfoItems(const QJsonObject& project)
{
    std::map<QString, QString> info;
    for (const QJsonValue& item : project["info"]["items"].toArray())
        info[item["key"].toString()] = item["value"].toString();
    return info;
}

} // namespace producttest
