// The resource-script checker (what corvid_rc runs at build time and the platform at
// load). Properties:
//   - a refused script gives a message and a line within the script, and the message
//     is UTF-8 without raw control characters;
//   - every dialog of an accepted script either passes the builder's checks or is
//     refused the same way.

#include "FuzzSupport.h"

#include "ResourceScript.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void CheckRefusal(const corvid::gui::ScriptError& error, std::string_view text)
{
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (error.message.empty())
        qxfuzz::Finding("a refused script gives a reason", "empty message");
    if (error.source != "fuzz.rc")
        qxfuzz::Finding("a refusal names the script", error.source);
    if (error.line < 1 || error.line > lines)
        qxfuzz::Finding("a refusal names a line of the script",
                        "line " + std::to_string(error.line) + " of " + std::to_string(lines) + ": " + error.message);
    for (char c : error.message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            qxfuzz::Finding("a refusal carries no raw control characters", error.describe());
    if (!tessel::text::IsValidUtf8(error.message))
        qxfuzz::Finding("a refusal is UTF-8 text", qxfuzz::Around(error.message, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<corvid::gui::DialogTemplate> dialogs;
    corvid::gui::ScriptError error;
    if (!corvid::gui::ParseResourceScript(text, "fuzz.rc", dialogs, error)) {
        CheckRefusal(error, text);
        if (!dialogs.empty())
            qxfuzz::Finding("a refused script adds no dialog", std::to_string(dialogs.size()) + " added");
        return 0;
    }
    for (const corvid::gui::DialogTemplate& dialog : dialogs) {
        corvid::gui::ScriptError problem;
        if (!corvid::gui::ValidateDialogTemplate(dialog, problem))
            CheckRefusal(problem, text);
    }
    return 0;
}
