#include "tesselcore/docking/DialogExtend.h"

#include "tesselcore/docking/detail/DialogDrag.h"
#include "tesselcore/docking/detail/DialogFrame.h"
#include "tesselcore/docking/detail/FrameHandlers.h"
#include "tesselcore/docking/detail/StateToggles.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/Utility.h"

#include <array>
#include <cmath>
#include <utility>

namespace norvane::tessel::ui {

namespace {

// The size a modal dialog is centred by until SetSize; the theme gives the box the same.
constexpr float kBuiltWidth = 600;
constexpr float kBuiltHeight = 400;
// Where a dialog that is not modal opens.
constexpr float kOpenX = 0;
constexpr float kOpenY = 38;
// SetOffset keeps the box this far inside the body.
constexpr float kEdgeMargin = 20;

Query BodyOf(const ObjectLocalPtr<dom::Document>& document)
{
    return document ? Query(document->GetBody()) : Query();
}

// A coordinate of the box kept inside a body side of that size: at least the margin from its start
// and, past the margin before its end, twice the margin before it.
float KeepInside(float value, float size)
{
    if (value < kEdgeMargin) {
        value = kEdgeMargin;
    }
    if (value > size - kEdgeMargin) {
        value = size - 2 * kEdgeMargin;
    }
    return value;
}

}  // namespace

struct DialogExtend::Impl {
    ObjectLocalPtr<dom::Document> document;
    // Where Open puts the frame, while it lives.
    ObjectLocalWeakPtr<dom::Node> container;
    // The frame root; built exactly while it holds a node.
    Query frame;
    // The drag indicators made by the last Build and those found in the main frame afterwards. They
    // are kept only to live as long as the object: the drag finds the indicators by class.
    Query indicatorFrameTemplate;
    std::array<Query, detail::kIndicatorCount> indicatorTemplates;
    Query placedIndicatorFrame;
    std::array<Query, detail::kIndicatorCount> placedIndicators;
    // The size Open centres a modal dialog by.
    float width = 0;
    float height = 0;

    bool IsBuilt() const { return static_cast<bool>(frame); }

    void Keep(const ObjectLocalPtr<dom::Document>& kept, const Query& at)
    {
        document = kept;
        if (at) {
            container = at.Get(0);
        }
    }

    // Gives the main frame the indicator frame and the nine indicators, hidden, unless it has them:
    // one set serves every dialog of the main frame. A main frame that lacks one indicator gets all
    // nine again.
    void PlaceIndicators()
    {
        indicatorFrameTemplate = detail::MakeIndicatorFrame().Hide();
        for (int i = 0; i < detail::kIndicatorCount; ++i) {
            indicatorTemplates[i] = detail::MakeIndicator(detail::kIndicatorClasses[i]).Hide();
        }
        Query mainFrame = BodyOf(document).Find(detail::kMainFrameSelector).Eq(0);
        placedIndicatorFrame = mainFrame.Find(detail::kIndicatorFrameSelector);
        bool missing = false;
        for (const wchar_t* className : detail::kIndicatorClasses) {
            Query found = mainFrame.Find(L"." + std::wstring(className));
            found.Hide();
            missing = missing || !found;
        }
        if (missing) {
            for (const Query& indicator : indicatorTemplates) {
                mainFrame.Append(indicator);
            }
        }
        if (!placedIndicatorFrame) {
            mainFrame.Append(indicatorFrameTemplate);
            placedIndicatorFrame = mainFrame.Find(detail::kIndicatorFrameSelector);
        }
        for (int i = 0; i < detail::kIndicatorCount; ++i) {
            placedIndicators[i] = mainFrame.Find(L"." + std::wstring(detail::kIndicatorClasses[i]));
        }
    }

    void SetBuiltSize()
    {
        width = kBuiltWidth;
        height = kBuiltHeight;
    }
};

DialogExtend::DialogExtend()
    : impl_(new Impl)
{
}

DialogExtend::DialogExtend(Query& target)
    : AttachableControl(target), impl_(new Impl)
{
}

DialogExtend::DialogExtend(Query&& target)
    : AttachableControl(std::move(target)), impl_(new Impl)
{
}

DialogExtend::~DialogExtend() = default;

DialogExtend& DialogExtend::Build(const ObjectLocalPtr<dom::Document>& document)
{
    return Build(document, BodyOf(document).Find(detail::kMainFrameSelector));
}

DialogExtend& DialogExtend::Build(const ObjectLocalPtr<dom::Document>& document, const Query& container)
{
    RequireTarget();
    impl_->Keep(document, container);
    impl_->PlaceIndicators();
    impl_->frame = detail::MakeDialogFrame();
    Query& frame = impl_->frame;
    frame.Find(detail::kCloseButtonSelector).Click(detail::OnCloseButton);
    frame.Find(detail::kMinButtonSelector).Data(detail::kIsMin, false).Click(detail::OnMinimiseToggle);
    frame.Find(detail::kMaxButtonSelector).Data(detail::kIsMax, false).Click(detail::OnMaximiseToggle);
    frame.Find(detail::kButtonImageSelector).MouseDown(detail::OnTitleButtonPressed);
    frame.Find(detail::kContentSelector).Append(GetTarget());
    impl_->SetBuiltSize();
    frame.MouseDown(detail::OnBringToFront, true);
    frame.Find(detail::kTitleSelector).MouseDown(detail::DialogDrag::StartHandler(document));
    detail::EdgeResize::Bind(document, frame.Find(detail::kBoxSelector), detail::EdgeNames::Of(L"tessel-ui-dialog-extend"),
                             detail::DialogEdgeRules());
    return *this;
}

DialogExtend& DialogExtend::Build2(const ObjectLocalPtr<dom::Document>& document, const Query& container,
                                   std::function<void()> onClose)
{
    RequireTarget();
    impl_->Keep(document, container);
    impl_->frame = detail::MakeOldDialogFrame();
    Query& frame = impl_->frame;
    const std::wstring uuid = Utility::GetUuid();
    frame.Data(detail::kUuid, uuid);
    frame.Find(detail::kOldCloseButtonSelector).Click(detail::MakeOldFrameClose(document, std::move(onClose)));
    frame.Find(detail::kOldContentSelector).Append(GetTarget());
    impl_->SetBuiltSize();
    frame.Find(detail::kOldTitleSelector).MouseDown(detail::MakeOldFrameDrag(document, uuid));
    return *this;
}

DialogExtend& DialogExtend::SetModal(bool modal)
{
    RequireBuilt(impl_->IsBuilt());
    Query& frame = impl_->frame;
    Query wrappers =
        frame.Find(detail::kMinButtonSelector).Parent().Add(frame.Find(detail::kMaxButtonSelector).Parent());
    if (modal) {
        frame.AddClass(detail::kModalClass);
        wrappers.Hide();
        frame.Find(detail::kModalSelector).ContextMenu([](ObjectLocalPtr<dom::Event> event) {
            event->StopPropagation();
        });
    } else {
        frame.RemoveClass(detail::kModalClass);
        wrappers.Show();
    }
    return *this;
}

DialogExtend& DialogExtend::SetResizable(bool resizable)
{
    RequireBuilt(impl_->IsBuilt());
    Query box = impl_->frame.Find(detail::kBoxSelector);
    if (resizable) {
        box.AddClass(detail::kResizableClass);
    } else {
        box.RemoveClass(detail::kResizableClass);
    }
    return *this;
}

DialogExtend& DialogExtend::SetTitle(const std::wstring& title)
{
    RequireBuilt(impl_->IsBuilt());
    impl_->frame.Find(detail::kTitleLabelSelector).Text(title);
    return *this;
}

DialogExtend& DialogExtend::SetSize(float width, float height)
{
    RequireBuilt(impl_->IsBuilt());
    impl_->width = width;
    impl_->height = height;
    impl_->frame.Children().Width(width).Height(height);
    return *this;
}

DialogExtend& DialogExtend::AddButton(const std::wstring& label, dom::EventListener onClick)
{
    RequireBuilt(impl_->IsBuilt());
    Query button(std::wstring(L"<div class=\"tessel-ui-dialog-extend-subtitle-button\"></div>"));
    button.Text(label);
    if (onClick) {
        button.Click(onClick);
    }
    impl_->frame.Find(detail::kSubtitleSelector).Append(button);
    return *this;
}

DialogExtend& DialogExtend::AddCloseButton(const std::wstring& label)
{
    return AddButton(label, [content = GetTarget()](ObjectLocalPtr<dom::Event>) {
        content.Closest(detail::kFrameSelector).Detach();
    });
}

DialogExtend& DialogExtend::Open()
{
    RequireBuilt(impl_->IsBuilt());
    Query& frame = impl_->frame;
    tessel::Offset at(kOpenX, kOpenY);
    if (frame.HasClass(detail::kModalClass)) {
        const Query body = BodyOf(impl_->document);
        at = tessel::Offset(std::round((body.Width() - impl_->width) * 0.5f),
                            std::round((body.Height() - impl_->height) * 0.5f));
    }
    frame.Children().Offset(at);
    if (const ObjectLocalPtr<dom::Node> container = impl_->container.Lock()) {
        container->AppendChild(frame.Get(0));
    }
    frame.Find(detail::kBoxSelector).Focus();
    return *this;
}

void DialogExtend::SetOffset(const tessel::Offset& offset)
{
    Query& frame = impl_->frame;
    const Query body = frame.Closest(L"body");
    frame.Children().Offset(tessel::Offset(KeepInside(offset.x, body.Width()), KeepInside(offset.y, body.Height())));
}

DialogExtend& DialogExtend::Close()
{
    RequireTarget();
    Query around = GetTarget().Closest(detail::kFrameSelector);
    if (!around) {
        around = impl_->frame.Find(detail::kTitleButtonSelector).Closest(detail::kFrameSelector);
    }
    around.Detach();
    return *this;
}

}  // namespace norvane::tessel::ui
