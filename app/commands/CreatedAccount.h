#pragma once

// What the host says of a project a wizard has just made: in the message after Finish in
// a window, and as warnings of a headless qxhost new.

#include <string>
#include <utility>
#include <vector>

namespace qxhost::newcmd {

struct CreatedAccount {
    // Every choice the pages make, by the names the pages give them, each value with its
    // unit, in the order the generation page and the station pages ask them.
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    // For a project made from a bill of quantities: the bill's name and how many bill
    // items the project took from it; "" otherwise.
    std::wstring imported;
    // A priced project on a plateau without an altitude: it is priced at ≤2000m, and how
    // to choose otherwise; "" otherwise.
    std::wstring plateau;
    // What qxhost inspect --summary says of it.
    std::string summary;
};

// The account of the project file (opened read-only); false when it does not open.
// Without withSummary the summary is left empty (it computes the project again, which
// a caller that only warns does not need).
bool AccountOfCreated(const std::string& posixPath, CreatedAccount& account, bool withSummary = true);

// The plateau sentence for the location and the profession: the one the finish page
// shows.
std::wstring PlateauSentence(const std::wstring& location, const std::wstring& profession);

} // namespace qxhost::newcmd
