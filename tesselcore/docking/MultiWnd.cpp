#include "tesselcore/docking/MultiWnd.h"

#include "tesselcore/docking/detail/LayoutJson.h"
#include "tesselcore/docking/detail/MultiWndTree.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/ui/Dialog.h"

#include <cmath>
#include <utility>

namespace norvane::tessel::ui {

namespace mw = detail::multiwnd;

struct MultiWnd::Impl {
    explicit Impl(MultiWnd* owner) : owner(owner) {}

    MultiWnd* owner;
    ObjectLocalPtr<dom::Document> document;
    WindowFactory factory;

    void BuildLayout(const std::shared_ptr<Json>& root)
    {
        const detail::LayoutReader reader(detail::kMultiWndNames,
                                          {[this](Query& container, const std::shared_ptr<Json>& node) {
                                               Query panel = mw::MakePanel();
                                               container.Append(panel);
                                               mw::FillPanel(panel, node, factory);
                                           },
                                           nullptr});
        owner->GetTarget().Empty();
        reader.Build(owner->GetTarget(), root);
    }

    // The dialog's size: the list's own, else the window's preferred one, else half the body.
    Size FloatingSize(const std::shared_ptr<Json>& list, const mw::Preferred& preferred) const
    {
        const Rect body = detail::BodyOf(document).OffsetRect();
        const float halfWidth = std::round(body.GetWidth() / 2);
        const float halfHeight = std::round(body.GetHeight() / 2);
        if (list->Exist(L"/width") && list->Exist(L"/height")) {
            return {static_cast<float>(list->GetDouble(L"/width", halfWidth)),
                    static_cast<float>(list->GetDouble(L"/height", halfHeight))};
        }
        if (preferred.width > 0) {
            return {preferred.width, preferred.height};
        }
        return {halfWidth, halfHeight};
    }
};

MultiWnd::MultiWnd() : impl_(std::make_shared<Impl>(this)) {}

MultiWnd::MultiWnd(Query& target) : AttachableControl(target), impl_(std::make_shared<Impl>(this)) {}

MultiWnd::MultiWnd(Query&& target) : AttachableControl(std::move(target)), impl_(std::make_shared<Impl>(this)) {}

MultiWnd::~MultiWnd() = default;

MultiWnd& MultiWnd::Build(ObjectLocalPtr<dom::Document>& document, const WindowFactory& factory,
                          const std::wstring& layout)
{
    RequireTarget();
    impl_->document = document;
    impl_->factory = factory;
    impl_->BuildLayout(Json::Parse(layout));
    return *this;
}

MultiWnd& MultiWnd::Config(const std::wstring& layout)
{
    RequireBuilt(static_cast<bool>(impl_->document));
    impl_->BuildLayout(Json::Parse(layout));
    return *this;
}

std::wstring MultiWnd::Config()
{
    RequireBuilt(static_cast<bool>(impl_->document));
    return detail::WriteLayout(detail::kMultiWndNames, GetTarget());
}

MultiWnd& MultiWnd::AddWindow(std::wstring json)
{
    return AddWindow(std::move(json), Query());
}

MultiWnd& MultiWnd::AddWindow(std::wstring json, Query panel)
{
    RequireBuilt(static_cast<bool>(impl_->document));
    const std::shared_ptr<Json> list = Json::Parse(json);
    Query added = mw::MakePanel();
    const mw::Preferred preferred = mw::FillPanel(added, list, impl_->factory);
    if (panel) {
        const Query last = panel.Children(L"." + std::wstring(mw::kPanelTitle)).Find(L"." + std::wstring(mw::kTab)).Eq(-1);
        if (last) {
            mw::JoinAfterTab(added, last);
        }
        return *this;
    }
    const Size size = impl_->FloatingSize(list, preferred);
    added.AddClass(mw::kFloat);
    Dialog(added)
        .Build(impl_->document, GetTarget())
        .SetResizable(true)
        .SetSize(size.width, size.height)
        .SetTitle(L"浮动窗口")
        .Open();
    return *this;
}

MultiWnd& MultiWnd::Empty()
{
    detail::TopContainers(detail::kMultiWndNames, GetTarget()).Detach();
    return *this;
}

bool MultiWnd::IsEmpty()
{
    return !detail::TopContainers(detail::kMultiWndNames, GetTarget());
}

}  // namespace norvane::tessel::ui
