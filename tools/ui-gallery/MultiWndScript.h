#pragma once

#include "tesselcore/docking/MultiWndExtend.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Script.h"

#include <optional>
#include <string>

namespace norvane::tools::gallery {

// A window of the gallery's layouts: a box "#window-<id>" of the colour that the page's sheet gives by
// its id.
tessel::Query MakeGalleryWindow(const std::wstring& id, const std::wstring& config);

// The gallery's docking layout: a horizontal split of two panels in the 1000 x 600 main frame, the
// left one 500 px wide holding the tabs "A" and "B", the right one "C", each window a plain coloured box. The
// script owns the layout control, so that it lives as long as the page.
class MultiWndScript : public tessel::Script {
protected:
    void OnLoad() override;
    void OnUnload() override;

private:
    std::optional<tessel::ui::MultiWndExtend> layout_;
};

}  // namespace norvane::tools::gallery
