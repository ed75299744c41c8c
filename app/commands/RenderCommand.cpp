// qxhost render TEMPLATE-ID OUT.png: draws one of the module's dialog templates
// offscreen and saves the picture, so a page can be looked at without a display.

#include "../Command.h"

#include "corvid/GuiEnvironment.h"
#include "corvid/TemplateRender.h"
#include "tessel/Utf8.h"

#include <iostream>
#include <string>

namespace qxhost {

namespace {

int RunRender(CommandArgs& args)
{
    if (args.words.size() != 2) {
        std::cerr << "qxhost: render needs TEMPLATE-ID OUT.png\n";
        return ExitUsage;
    }
    const std::string& idText = args.words[0];
    if (idText.empty() || idText.size() > 9 || idText.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "qxhost: render: '" << idText << "' is not a template id\n";
        return ExitUsage;
    }
    corvid::PinGuiLook();
    std::wstring error;
    if (!corvid::RenderDialogTemplate(std::stoi(idText), args.words[1], error)) {
        std::cerr << "qxhost: render: " << tessel::text::ToUtf8(error) << "\n";
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace

QX_COMMAND("render", "TEMPLATE-ID OUT.png", "draw one of the module's dialog templates into a PNG file", true, true,
           RunRender);

} // namespace qxhost
