/*
 * Turns layout JSON into nested container elements and back, for either set of class and data
 * names. LayoutReader::Build walks the nodes depth first, puts each container into its parent
 * before filling it, and leaves window containers to the fillWindow hook. MakeWindow stores an
 * item's id, name and config as element data, and WriteLayout reads them back together with the
 * flex basis. RemoveContainer edits the built tree and keeps resizers between siblings, so that
 * the writer can still follow it.
 */
#include "tesselcore/docking/detail/LayoutJson.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/ui/detail/ElementChildren.h"

namespace norvane::tessel::ui::detail {

// The entries are positional and must follow the field order of LayoutNames. The two directional
// resizer entries hold two classes separated by a space, which suits markup but not Dot; lookups
// use the plain resizer name.
const LayoutNames kMultiWndNames{
    L"tessel-ui-multiwnd-container",
    L"tessel-ui-multiwnd-container-horizontal",
    L"tessel-ui-multiwnd-container-vertical",
    L"tessel-ui-multiwnd-container-window",
    L"tessel-ui-multiwnd-resizer",
    L"tessel-ui-multiwnd-resizer tessel-ui-multiwnd-resizer-horizontal",
    L"tessel-ui-multiwnd-resizer tessel-ui-multiwnd-resizer-vertical",
    L"tessel-ui-multiwnd-panel",
    L"tessel-ui-multiwnd-panel-content",
    L"tessel-ui-multiwnd-id",
    L"tessel-ui-multiwnd-name",
    L"tessel-ui-multiwnd-config",
};

// These class names differ as whole words from the set above, so a selector for one control does
// not match the other's elements.
const LayoutNames kExtendNames{
    L"tessel-ui-multiwnd-extend-container",
    L"tessel-ui-multiwnd-extend-container-horizontal",
    L"tessel-ui-multiwnd-extend-container-vertical",
    L"tessel-ui-multiwnd-extend-container-window",
    L"tessel-ui-multiwnd-extend-resizer",
    L"tessel-ui-multiwnd-extend-resizer tessel-ui-multiwnd-extend-resizer-horizontal",
    L"tessel-ui-multiwnd-extend-resizer tessel-ui-multiwnd-extend-resizer-vertical",
    L"tessel-ui-multiwnd-extend-panel",
    L"tessel-ui-multiwnd-extend-panel-content",
    L"tessel-ui-multiwnd-extend-id",
    L"tessel-ui-multiwnd-extend-name",
    L"tessel-ui-multiwnd-extend-config",
};

namespace {

std::wstring Dot(const wchar_t* className)
{
    return L"." + std::wstring(className);
}

Query MakeDiv(const std::wstring& classes)
{
    return Query(L"<div class=\"" + classes + L"\"></div>");
}

std::wstring TextData(const Query& element, const wchar_t* name)
{
    const Variant value = element.Data(name);
    return value.IsString() ? value.GetString() : std::wstring();
}

// A size is written back in whole pixels, so one below a pixel would come back as no size; one far
// beyond any screen (or infinite) is taken for nonsense, and would not fit the whole number.
bool IsLayoutSize(double size)
{
    return size >= 1 && size <= 1e6;
}

void WriteSize(const Query& container, const std::shared_ptr<Json>& node)
{
    const Variant basis = container.Css(cssom::CssPropertyName::FlexBasis);
    // The range test also guards the cast, and a NaN fails it. The fraction is cut off, so 250.7
    // is written as 250. Without a usable basis no "/size" is written, and Build then sets no flex
    // values.
    if (basis.IsCssLength() && IsLayoutSize(basis.GetCssLength().value)) {
        node->Set(L"/size", static_cast<long long>(basis.GetCssLength().value));
    }
}

void WriteContainer(const LayoutNames& names, const Query& container, const std::shared_ptr<Json>& node)
{
    if (container.HasClass(names.horizontal) || container.HasClass(names.vertical)) {
        node->Set(L"/layout", container.HasClass(names.horizontal) ? L"horizontal" : L"vertical");
        WriteSize(container, node);
        const std::shared_ptr<Json> items = node->SetArray(L"/items");
        int index = 0;
        for (const Query::NodeHandle& child : container.Children(Dot(names.container)).Get()) {
            WriteContainer(names, Query(child), items->SetObject(index++));
        }
    } else if (container.HasClass(names.window)) {
        node->Set(L"/layout", L"window");
        WriteSize(container, node);
        const std::shared_ptr<Json> items = node->SetArray(L"/items");
        // The three steps go from container to panel, to content, to windows, using direct
        // children only. A panel's markup must keep this nesting or its windows are missing from
        // the written layout.
        const Query windows = container.Children(Dot(names.panel)).Children(Dot(names.content)).Children();
        int index = 0;
        for (const Query::NodeHandle& window : windows.Get()) {
            const std::shared_ptr<Json> item = items->SetObject(index++);
            const Query one(window);
            item->Set(L"/id", TextData(one, names.idData));
            item->Set(L"/name", TextData(one, names.nameData));
            // The stored text is parsed again so that the config is nested as a JSON value, not as
            // a quoted string.
            item->Set(L"/config", Json::Parse(TextData(one, names.configData)));
        }
    }
}

}  // namespace

WindowItem ReadWindowItem(const std::shared_ptr<Json>& item)
{
    return {item->GetString(L"/id", std::wstring()), item->GetString(L"/name", std::wstring()),
            item->Stringify(L"/config", false)};
}

Query MakeWindow(const LayoutNames& names, const WindowFactory& factory, const WindowItem& item)
{
    if (!factory) {
        return Query();
    }
    Query window = factory(item.id, item.config);
    if (window) {
        // WriteContainer reads these three entries back and writes an empty text for an id or name
        // that is missing.
        window.Data(names.idData, item.id).Data(names.nameData, item.name).Data(names.configData, item.config);
    }
    return window;
}

// The names are held by reference, so they must outlive the reader; the two constant sets above
// do.
LayoutReader::LayoutReader(const LayoutNames& names, Hooks hooks) : names_(names), hooks_(std::move(hooks)) {}

void LayoutReader::Build(Query& parent, const std::shared_ptr<Json>& node) const
{
    const std::wstring layout = node->GetString(L"/layout", std::wstring());
    // A node without "/items" builds nothing and does not run afterNode either.
    if (!node->Get(L"/items")) {
        return;
    }
    Query container = MakeDiv(names_.container);
    const double size = node->GetDouble(L"/size", 0);
    // A usable size fixes the container in its split: it neither grows nor shrinks from that
    // basis.
    if (node->Exist(L"/size") && IsLayoutSize(size)) {
        container.Css(cssom::CssPropertyName::FlexGrow, 0.0f)
            .Css(cssom::CssPropertyName::FlexShrink, 0.0f)
            .Css(cssom::CssPropertyName::FlexBasis, cssom::Length(static_cast<float>(size), cssom::Unit::Pixels));
    }
    const bool horizontal = layout == L"horizontal";
    if (horizontal || layout == L"vertical") {
        container.AddClass(horizontal ? names_.horizontal : names_.vertical);
        parent.Append(container);
        for (std::uint64_t index = 0; index < node->GetLength(L"/items"); ++index) {
            Build(container, node->Get(L"/items")->Get(static_cast<int>(index)));
            // A resizer follows each item but the last: three items that build a container give
            // container, resizer, container, resizer, container.
            if (index + 1 < node->GetLength(L"/items")) {
                container.Append(MakeDiv(horizontal ? names_.resizerHorizontal : names_.resizerVertical));
            }
        }
    } else if (layout == L"window") {
        container.AddClass(names_.window);
        parent.Append(container);
        // This hook is called untested and must be set, while afterNode may be empty. With an
        // unknown layout the container never reaches the parent, yet afterNode still runs.
        hooks_.fillWindow(container, node);
    }
    if (hooks_.afterNode) {
        hooks_.afterNode();
    }
}

std::wstring WriteLayout(const LayoutNames& names, const Query& target)
{
    const std::shared_ptr<Json> document = Json::Create();
    const Query root = TopContainers(names, target).Eq(0);
    if (root) {
        WriteContainer(names, root, document);
    }
    return document->Stringify(false);
}

void RemoveContainer(const LayoutNames& names, Query container)
{
    const Query parent = container.Parent(L"");
    // The neighbour must be found before Detach, which takes the container away from its siblings.
    // The next resizer is preferred; the last container has none and uses the previous one.
    Query beside = NextElement(container);
    if (!beside.HasClass(names.resizer)) {
        beside = PrevElement(container);
    }
    container.Detach();
    Query rest = parent.Children(Dot(names.container));
    if (rest.GetLength() > 1) {
        if (beside.HasClass(names.resizer)) {
            beside.Detach();
        }
        return;
    }
    // The remaining container's children move up into the parent, which keeps its own element and
    // size. If a horizontal split holds A and a vertical split B, removing A makes the parent
    // vertical with B's children, so no split is left with one container.
    const Query moved = ElementChildren(rest);
    rest.Detach();
    parent.Children(Dot(names.resizer)).Detach();
    Query(parent).Append(moved).RemoveClass(std::wstring(names.horizontal) + L" " + names.vertical);
    for (const wchar_t* kind : {names.horizontal, names.vertical, names.window}) {
        if (rest.HasClass(kind)) {
            Query(parent).AddClass(kind);
            break;
        }
    }
}

Query TopContainers(const LayoutNames& names, const Query& target)
{
    // Direct children only, so containers nested in a split are not counted.
    return target.Children(Dot(names.container));
}

}  // namespace norvane::tessel::ui::detail
