/*
 * Shows three numbered hints in a row as the page loads; "Notice 3" is requested last, which makes
 * it the newest.
 */
#include "tools/ui-gallery/HintScript.h"

#include "tesselcore/ui/UI.h"

#include <string>

namespace norvane::tools::gallery {

void HintScript::OnLoad()
{
    for (int n = 1; n <= 3; ++n) {
        tessel::ui::UI::Hint(GetDocument(), L"Notice " + std::to_wstring(n), L"Subscribed quotes are refreshed.",
                             tessel::ui::HintType::Info, tessel::ui::HintPosition::TopRight);
    }
}

}  // namespace norvane::tools::gallery
