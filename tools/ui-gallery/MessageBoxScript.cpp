/*
 * Raises one alert with a fixed text as the page loads and keeps no reference to it.
 */
#include "tools/ui-gallery/MessageBoxScript.h"

#include "tesselcore/ui/UI.h"

namespace norvane::tools::gallery {

void MessageBoxScript::OnLoad()
{
    tessel::ui::UI::Alert(GetDocument(), L"The quote server did not answer.", true, 360, 142);
}

}  // namespace norvane::tools::gallery
