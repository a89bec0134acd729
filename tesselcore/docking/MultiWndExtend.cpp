#include "tesselcore/docking/MultiWndExtend.h"

#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/LayoutJson.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/Json.h"

#include <utility>

namespace norvane::tessel::ui {

using namespace detail::extend;

struct MultiWndExtend::Impl : std::enable_shared_from_this<MultiWndExtend::Impl> {
    explicit Impl(MultiWndExtend* owner) : owner(owner) {}

    MultiWndExtend* owner;
    ObjectLocalPtr<dom::Document> document;
    WindowFactory factory;

    void BuildLayout(Query& parent, const std::shared_ptr<Json>& root);
    void FillWindow(Query& container, const std::shared_ptr<Json>& node);
    void ClearBorders();
    void AddRepeater();

    // The tab strip's handlers.
    void OnTabHover(const ObjectLocalPtr<dom::Event>& event);
    void OnTabLeave(const ObjectLocalPtr<dom::Event>& event);
    void OnCloseHover(const ObjectLocalPtr<dom::Event>& event);
    void OnCloseLeave(const ObjectLocalPtr<dom::Event>& event);
    void OnTitleRowChange(const ObjectLocalPtr<dom::Event>& event);
    void OnRepeaterMessage(const ObjectLocalPtr<dom::Event>& event);
    void RelayoutTabs();
};

void MultiWndExtend::Impl::BuildLayout(Query& parent, const std::shared_ptr<Json>& root)
{
    const detail::LayoutReader reader(detail::kExtendNames,
                                      {[this](Query& container, const std::shared_ptr<Json>& node) {
                                           FillWindow(container, node);
                                       },
                                       [this] {
                                           ClearBorders();
                                           AddRepeater();
                                       }});
    reader.Build(parent, root);
}

void MultiWndExtend::Impl::FillWindow(Query& container, const std::shared_ptr<Json>& node)
{
    const std::shared_ptr<Impl> self = shared_from_this();
    Query panel = MakePanel();
    Query content = ContentOf(panel);
    Query row = TitleRowOf(panel);
    row.Custom(detail::Weakly(self, &Impl::OnTitleRowChange));
    container.Append(panel);
    for (std::uint64_t index = 0; index < node->GetLength(L"/items"); ++index) {
        const detail::WindowItem item = detail::ReadWindowItem(node->Get(L"/items")->Get(static_cast<int>(index)));
        Query window = detail::MakeWindow(detail::kExtendNames, factory, item);
        if (!window) {
            continue;
        }
        const bool first = !detail::ElementChildren(content);
        if (!first) {
            window.Hide();
        }
        content.Append(window);
        Query tab = MakeTab(item.name);
        tab.MouseMove(detail::Weakly(self, &Impl::OnTabHover)).MouseLeave(detail::Weakly(self, &Impl::OnTabLeave));
        tab.Children(Dot(kClose))
            .MouseMove(detail::Weakly(self, &Impl::OnCloseHover))
            .MouseLeave(detail::Weakly(self, &Impl::OnCloseLeave));
        if (first) {
            tab.AddClass(kSelected);
            tab.Children(Dot(kRightSeparator)).AddClass(kSeparatorActive);
            tab.Children(Dot(kLabel)).AddClass(kLabelActive);
        }
        row.Append(tab);
    }
    const Query tabs = detail::ElementChildren(row);
    if (tabs.GetLength() == 1) {
        Query(tabs).AddClass(kGrow);
        if (HidesTitle(detail::ElementChildren(content).Eq(0))) {
            TitleOf(panel).Hide();
        }
    }
    row.Children(Dot(kResizeElement)).Detach();
    row.Append(MakeResizeElement());
}

void MultiWndExtend::Impl::ClearBorders()
{
    ClearBordersIn(detail::BodyOf(document));
}

void MultiWndExtend::Impl::AddRepeater()
{
    const Query body = detail::BodyOf(document);
    if (body.Find(Dot(kRepeater))) {
        return;
    }
    Query repeater = MakeRepeater();
    repeater.Custom(detail::Weakly(shared_from_this(), &Impl::OnRepeaterMessage));
    body.Find(Dot(kMainFrame)).Append(repeater);
}

void MultiWndExtend::Impl::OnTabHover(const ObjectLocalPtr<dom::Event>& event)
{
    Query target(event->GetTarget());
    if (target.Closest(Dot(kTitleRow)).Find(Dot(kTab)).GetLength() > 1) {
        target.Find(Dot(kLabel)).AddClass(kLabelHover);
    }
}

void MultiWndExtend::Impl::OnTabLeave(const ObjectLocalPtr<dom::Event>& event)
{
    Query(event->GetTarget()).Find(Dot(kLabel)).RemoveClass(kLabelHover);
}

void MultiWndExtend::Impl::OnCloseHover(const ObjectLocalPtr<dom::Event>& event)
{
    Query(event->GetCurrentTarget()).Find(Dot(kCloseImage)).AddClass(kCloseHover);
}

void MultiWndExtend::Impl::OnCloseLeave(const ObjectLocalPtr<dom::Event>& event)
{
    Query(event->GetCurrentTarget()).Find(Dot(kCloseImage)).RemoveClass(kCloseHover);
}

void MultiWndExtend::Impl::OnTitleRowChange(const ObjectLocalPtr<dom::Event>&)
{
    RelayoutTabs();
}

void MultiWndExtend::Impl::OnRepeaterMessage(const ObjectLocalPtr<dom::Event>& event)
{
    const std::shared_ptr<Json> param = Json::Parse(detail::CustomParam(event));
    if (param->GetString(L"/agency-message", std::wstring()) != L"agency-message") {
        return;
    }
    detail::PostAfterLayout(document, [weak = weak_from_this()] {
        if (const std::shared_ptr<Impl> alive = weak.lock()) {
            alive->RelayoutTabs();
        }
    });
}

void MultiWndExtend::Impl::RelayoutTabs()
{
    Query rows = owner->GetTarget().Find(Dot(kTitleRow));
    MultiWndExtendUtility::TabsLayoutChange(rows);
    MultiWndExtendUtility::HideOnlyOneContainerCloseBtn(rows, document);
    rows.Find(Dot(kTab)).Show();
}

MultiWndExtend::MultiWndExtend() : impl_(std::make_shared<Impl>(this)) {}

MultiWndExtend::MultiWndExtend(Query& target) : AttachableControl(target), impl_(std::make_shared<Impl>(this)) {}

MultiWndExtend::MultiWndExtend(Query&& target)
    : AttachableControl(std::move(target)), impl_(std::make_shared<Impl>(this))
{
}

MultiWndExtend::~MultiWndExtend() = default;

MultiWndExtend& MultiWndExtend::Build(ObjectLocalPtr<dom::Document>& document, const WindowFactory& factory,
                                      const std::wstring& layout)
{
    RequireTarget();
    impl_->document = document;
    impl_->factory = factory;
    const std::shared_ptr<Json> root = Json::Parse(layout);
    GetTarget().Empty();
    impl_->BuildLayout(GetTarget(), root);
    return *this;
}

MultiWndExtend& MultiWndExtend::Config(const std::wstring& layout)
{
    RequireBuilt(static_cast<bool>(impl_->document));
    const std::shared_ptr<Json> root = Json::Parse(layout);
    GetTarget().Empty();
    const Query frames = GetTarget().Parents(Dot(kMainFrame));
    Query frame = frames ? frames.Eq(frames.GetLength() - 1) : GetTarget().Filter(Dot(kMainFrame)).Eq(0);
    if (frame) {
        frame.Data(L"min-list", Variant());
    }
    impl_->BuildLayout(GetTarget(), root);
    for (const Query::NodeHandle& node : frame.Find(Dot(kTitleRow)).Get()) {
        const Query panel = Query(node).Closest(Dot(kPanel));
        const Query windows = detail::ElementChildren(ContentOf(panel));
        if (HidesTitle(windows.Eq(0)) && windows.GetLength() == 1) {
            TitleOf(panel).Hide();
        }
    }
    return *this;
}

std::wstring MultiWndExtend::Config()
{
    RequireBuilt(static_cast<bool>(impl_->document));
    return detail::WriteLayout(detail::kExtendNames, GetTarget());
}

MultiWndExtend& MultiWndExtend::Empty()
{
    detail::TopContainers(detail::kExtendNames, GetTarget()).Detach();
    return *this;
}

bool MultiWndExtend::IsEmpty()
{
    return !detail::TopContainers(detail::kExtendNames, GetTarget());
}

}  // namespace norvane::tessel::ui
