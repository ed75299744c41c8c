// The model's one-pass reader against the reader before it (the checked loader's tree
// converted into nodes, tests/support/ReferenceModelReader.h), on the same bytes. Properties:
//   - both accept or both refuse;
//   - a refusal gives the same reason, and both say alike whether it is the memory budget;
//   - what both accept is the same model: the same document text when saved.

#include "FuzzSupport.h"

#include "ReferenceModelReader.h"
#include "tessel/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto oldStore = vemo::CNodeStore::Create();
    const auto newStore = vemo::CNodeStore::Create();
    const vemo::reference::Reading before = vemo::reference::ReadOld(bytes, *oldStore);
    const vemo::reference::Reading now = vemo::reference::ReadNew(bytes, *newStore);
    if ((before.root != nullptr) != (now.root != nullptr))
        qxfuzz::Finding("both readers accept or both refuse",
                        before.root ? "the reader refuses what the checked loader accepts: " + tessel::text::ToUtf8(now.reason)
                                    : "the reader accepts what the checked loader refuses: " + tessel::text::ToUtf8(before.reason));
    if (!before.root) {
        if (now.reason != before.reason || now.overBudget != before.overBudget)
            qxfuzz::Finding("a refusal gives the checked loader's reason",
                            tessel::text::ToUtf8(now.reason) + " against " + tessel::text::ToUtf8(before.reason));
        return 0;
    }
    const std::string oldText = vemo::reference::DocumentText(before.root);
    const std::string newText = vemo::reference::DocumentText(now.root);
    if (oldText != newText) {
        std::size_t at = 0;
        while (at < oldText.size() && at < newText.size() && oldText[at] == newText[at])
            ++at;
        qxfuzz::Finding("both readers make the same model", "the saved texts differ at offset " + std::to_string(at) +
                                                                 ": \"" + qxfuzz::Around(newText, at) + "\" against \"" +
                                                                 qxfuzz::Around(oldText, at) + "\"");
    }
    return 0;
}
