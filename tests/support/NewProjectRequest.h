#pragma once

// The one writer of a new-project request ("NewProjectInfo") outside the product, for
// the suites, the benchmarks and the fuzz targets: one "Item" per pair, in order, with
// the pair's name as "名称" and its value as "值", every text escaped as XML wants it.

#include <string>
#include <utility>
#include <vector>

namespace qxtest {

using RequestItems = std::vector<std::pair<std::wstring, std::wstring>>;

std::wstring NewProjectRequest(const RequestItems& items);

} // namespace qxtest
