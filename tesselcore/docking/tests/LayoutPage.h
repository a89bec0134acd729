#pragma once

#include "tesselcore/docking/MultiWnd.h"
#include "tesselcore/docking/MultiWndExtend.h"
#include "tesselcore/docking/UIObjectFactory.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/ui/detail/ElementChildren.h"
#include "tesselcore/ui/tests/ControlPage.h"

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel {

inline void PrintTo(const Rect& rect, std::ostream* out)
{
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

namespace test {

// Short names of the docking layout's classes, as selectors.
inline std::wstring Extend(const std::wstring& part)
{
    return L".tessel-ui-multiwnd-extend-" + part;
}
inline std::wstring Plain(const std::wstring& part)
{
    return L".tessel-ui-multiwnd-" + part;
}

// A page of the multi-window layouts' tests: a ".main-frame" "#layout" at the origin of the given size,
// the layouts' target; borders are off so that boxes are round numbers. The
// change element's factory is registered beside the harness's. The window factory makes a div "#w-<id>"
// for every id but those in `missing`, and notes each call.
class LayoutPage : public ControlPage {
public:
    using DocumentHandle = ObjectLocalPtr<dom::Document>;

    struct Call {
        std::wstring id;
        std::wstring config;
        bool operator==(const Call& other) const { return id == other.id && config == other.config; }
    };

    explicit LayoutPage(PageHarness::Settings settings = PageHarness::Settings()) : ControlPage(settings)
    {
        RegisterObjectFactory(std::make_shared<UIObjectFactory>());
    }
    ~LayoutPage()
    {
        harness().OnWindow([this] {
            extend_.reset();
            plain_.reset();
        });
    }

    bool LoadFrame(int width, int height, const std::string& style = std::string(),
                   const std::string& inside = std::string())
    {
        return LoadBody("<div class=\"main-frame\" id=\"layout\"></div>" + inside,
                        ".main-frame { position: absolute; left: 0px; top: 0px; flex-direction: row; width: " +
                            std::to_string(width) + "px; height: " + std::to_string(height) +
                            "px; }\n"
                            ".tessel-ui-multiwnd-extend-container { border: 0px solid #000000; }\n"
                            ".window { flex-grow: 1; }\n" +
                            style);
    }

    // The factory of the tests' windows.
    ui::MultiWndExtend::WindowFactory Factory()
    {
        return [this](const std::wstring& id, const std::wstring& config) {
            calls_.push_back({id, config});
            if (missing.count(id) != 0) {
                return Query();
            }
            Query window(L"<div id=\"w-" + id + L"\" class=\"window\"></div>");
            for (const auto& [name, value] : data) {
                window.Data(name, Variant(value));
            }
            return window;
        };
    }

    // Builds a docking layout on #layout, or rebuilds it; the control stays for later calls.
    void BuildExtend(const std::wstring& layout, bool withFactory = true)
    {
        Act([&](const DocumentHandle& document) {
            ObjectLocalPtr<dom::Document> page = document;
            extend_ = std::make_unique<ui::MultiWndExtend>(Query(document, L"#layout"));
            extend_->Build(page, withFactory ? Factory() : ui::MultiWndExtend::WindowFactory(), layout);
        });
    }
    void BuildPlain(const std::wstring& layout)
    {
        Act([&](const DocumentHandle& document) {
            ObjectLocalPtr<dom::Document> page = document;
            plain_ = std::make_unique<ui::MultiWnd>(Query(document, L"#layout"));
            plain_->Build(page, Factory(), layout);
        });
    }

    // Runs fn with the control on the window thread, then draws a frame.
    void WithExtend(const std::function<void(ui::MultiWndExtend& control, const DocumentHandle& document)>& fn)
    {
        Act([&](const DocumentHandle& document) { fn(*extend_, document); });
    }
    void WithPlain(const std::function<void(ui::MultiWnd& control, const DocumentHandle& document)>& fn)
    {
        Act([&](const DocumentHandle& document) { fn(*plain_, document); });
    }
    void DropExtend()
    {
        harness().OnWindow([this] { extend_.reset(); });
    }

    std::wstring ExtendConfig()
    {
        std::wstring text;
        harness().OnWindow([&] { text = extend_->Config(); });
        return text;
    }
    std::wstring PlainConfig()
    {
        std::wstring text;
        harness().OnWindow([&] { text = plain_->Config(); });
        return text;
    }

    // Runs fn with #layout on the window thread.
    void OnLayout(const std::function<void(Query layout)>& fn) { OnShown(L"#layout", fn); }

    // The element children of a split, "C" for a container and "R" for a resizer of either control.
    static std::string Shape(const Query& split)
    {
        std::string shape;
        for (const Query::NodeHandle& child : ui::detail::ElementChildren(split).Get()) {
            const Query one(child);
            const bool container = one.HasClass(L"tessel-ui-multiwnd-container") ||
                                   one.HasClass(L"tessel-ui-multiwnd-extend-container");
            const bool resizer =
                one.HasClass(L"tessel-ui-multiwnd-resizer") || one.HasClass(L"tessel-ui-multiwnd-extend-resizer");
            shape += container ? "C" : resizer ? "R" : "?";
        }
        return shape;
    }

    // The sizes and flex styles, inline or computed, of the element and every element below it, so that
    // a test sees whether a call changed any of them.
    static std::string Sizes(const Query& root)
    {
        std::string dump;
        for (const Query::NodeHandle& node : root.Find(L"*").Get()) {
            const Query element(node);
            for (const cssom::CssPropertyName name :
                 {cssom::CssPropertyName::Width, cssom::CssPropertyName::Height, cssom::CssPropertyName::FlexBasis,
                  cssom::CssPropertyName::FlexGrow, cssom::CssPropertyName::FlexShrink}) {
                const Variant value = element.Css(name);
                dump += value.IsCssLength() ? std::to_string(value.GetCssLength().value) + "px"
                        : value.IsNull()    ? std::string("-")
                                            : std::to_string(value.GetFloat());
                dump += " ";
            }
            dump += "\n";
        }
        return dump;
    }

    std::string SizesOf(const std::wstring& selector)
    {
        std::string sizes;
        OnShown(selector, [&](Query found) { sizes = Sizes(found); });
        return sizes;
    }

    // Whether the first element of the selector has every class of names.
    bool Has(const std::wstring& selector, const std::wstring& names)
    {
        bool has = false;
        OnShown(selector, [&](Query found) { has = found.Eq(0).HasClass(names); });
        return has;
    }
    bool Hidden(const std::wstring& selector)
    {
        bool hidden = false;
        OnShown(selector, [&](Query found) { hidden = found.Eq(0).IsDisplayNone(); });
        return hidden;
    }
    Rect Box(const std::wstring& selector)
    {
        Rect box;
        OnShown(selector, [&](Query found) { box = found.OffsetRect(); });
        return box;
    }
    std::wstring DataOfWindow(const std::wstring& selector, const std::wstring& name)
    {
        std::wstring value;
        OnShown(selector, [&](Query found) { value = found.Data(name).GetString(); });
        return value;
    }
    Variant Style(const std::wstring& selector, cssom::CssPropertyName name)
    {
        Variant value;
        OnShown(selector, [&](Query found) { value = found.Css(name); });
        return value;
    }

    // The factory's calls since the last Take.
    std::vector<Call> TakeCalls() { return std::exchange(calls_, {}); }

    // Ids the factory makes no window for, and data given to every window it makes.
    std::set<std::wstring> missing;
    std::vector<std::pair<std::wstring, std::wstring>> data;

private:
    std::unique_ptr<ui::MultiWndExtend> extend_;
    std::unique_ptr<ui::MultiWnd> plain_;
    std::vector<Call> calls_;
};

// A window of 1001 x 701, whose body's half rounds to 501 x 351.
inline PageHarness::Settings OddBody()
{
    PageHarness::Settings settings;
    settings.width = 1001;
    settings.height = 701;
    return settings;
}

// A window item of a layout JSON, with a config text or none.
inline std::wstring Item(const std::wstring& id, const std::wstring& config = std::wstring())
{
    return L"{\"id\":\"" + id + L"\",\"name\":\"" + id + L"\"" + (config.empty() ? L"" : L",\"config\":" + config) + L"}";
}
// A window node of the items, and a split of the parts.
inline std::wstring Window(const std::vector<std::wstring>& items, const std::wstring& extra = std::wstring())
{
    std::wstring text = L"{\"layout\":\"window\"" + extra + L",\"items\":[";
    for (size_t k = 0; k < items.size(); ++k) {
        text += (k ? L"," : L"") + items[k];
    }
    return text + L"]}";
}
inline std::wstring Split(const std::wstring& kind, const std::vector<std::wstring>& parts,
                          const std::wstring& extra = std::wstring())
{
    std::wstring text = L"{\"layout\":\"" + kind + L"\"" + extra + L",\"items\":[";
    for (size_t k = 0; k < parts.size(); ++k) {
        text += (k ? L"," : L"") + parts[k];
    }
    return text + L"]}";
}

}  // namespace test
}  // namespace norvane::tessel
