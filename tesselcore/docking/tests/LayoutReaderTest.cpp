/*
 * Runs the same layout tests against two docking controls by way of a table of closures, one entry
 * per control, so that a test body never names the control it drives. A test builds a layout from
 * JSON text, looks at the resulting elements inside a page callback, then reads the layout back as
 * text and compares the two. Values needed after a callback are copied into locals of the test. A
 * last test stands outside the table: it calls operations on controls that lack a target or a
 * build, and checks both the error text and that the page stayed the same.
 */
#include "tesselcore/runtime/Exception.h"

#include "LayoutPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// One of the two controls as the reader tests drive it; `part` names its classes.
struct Control {
    // Becomes the last part of the test name, so it has to be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Turns a short class name into a selector for this control. Selected() also compares this
    // pointer to tell the two controls apart, so each entry needs its own function.
    std::wstring (*part)(const std::wstring&);
    std::function<void(LayoutPage& page, const std::wstring& layout)> build;
    std::function<std::wstring(LayoutPage& page)> config;
    std::function<void(LayoutPage& page, const std::wstring& layout)> reconfig;
    std::function<bool(LayoutPage& page)> isEmpty;
    std::function<void(LayoutPage& page)> empty;
    // Config(layout), then fn with the target in the same task.
    std::function<void(LayoutPage& page, const std::wstring& layout, const std::function<void(Query)>& fn)> inspectBuilt;
};

// The table is a function-local static, built on the first call, so it is ready whenever the suite
// instantiation at the end asks for it, whatever the order of static initialisation.
const std::vector<Control>& Controls()
{
    static const std::vector<Control> controls = {
        {"MultiWnd", &Plain, [](LayoutPage& page, const std::wstring& layout) { page.BuildPlain(layout); },
         [](LayoutPage& page) { return page.PlainConfig(); },
         [](LayoutPage& page, const std::wstring& layout) {
             page.WithPlain([&](ui::MultiWnd& control, auto&) { control.Config(layout); });
         },
         [](LayoutPage& page) {
             // The page callback returns nothing, so the answer leaves through this captured
             // local.
             bool empty = false;
             page.WithPlain([&](ui::MultiWnd& control, auto&) { empty = control.IsEmpty(); });
             return empty;
         },
         [](LayoutPage& page) { page.WithPlain([](ui::MultiWnd& control, auto&) { control.Empty(); }); },
         [](LayoutPage& page, const std::wstring& layout, const std::function<void(Query)>& fn) {
             page.WithPlain([&](ui::MultiWnd& control, auto&) { fn(control.Config(layout).GetTarget()); });
         }},
        {"MultiWndExtend", &Extend, [](LayoutPage& page, const std::wstring& layout) { page.BuildExtend(layout); },
         [](LayoutPage& page) { return page.ExtendConfig(); },
         [](LayoutPage& page, const std::wstring& layout) {
             page.WithExtend([&](ui::MultiWndExtend& control, auto&) { control.Config(layout); });
         },
         [](LayoutPage& page) {
             bool empty = false;
             page.WithExtend([&](ui::MultiWndExtend& control, auto&) { empty = control.IsEmpty(); });
             return empty;
         },
         [](LayoutPage& page) { page.WithExtend([](ui::MultiWndExtend& control, auto&) { control.Empty(); }); },
         [](LayoutPage& page, const std::wstring& layout, const std::function<void(Query)>& fn) {
             page.WithExtend([&](ui::MultiWndExtend& control, auto&) { fn(control.Config(layout).GetTarget()); });
         }},
    };
    return controls;
}

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Control& control, std::ostream* out)
{
    *out << control.name;
}

class LayoutReaderTest : public ::testing::TestWithParam<Control> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a frame that
    // did not load.
    void SetUp() override { ASSERT_TRUE(page.LoadFrame(1000, 600)); }
    std::wstring Part(const std::wstring& name) const { return GetParam().part(name); }
    void Build(const std::wstring& layout) { GetParam().build(page, layout); }
    std::wstring Config() { return GetParam().config(page); }
    // The class of a selected tab.
    std::wstring Selected() const
    {
        // Plain class names without a leading dot, because the result goes to HasClass and not to
        // a selector lookup as Part() does.
        return GetParam().part == &Plain ? L"tessel-ui-multiwnd-panel-title-selected"
                                         : L"tessel-ui-multiwnd-extend-panel-title-item-select";
    }

    LayoutPage page;
};

TEST_P(LayoutReaderTest, SplitsGetOneResizerBetweenEachTwoParts)
{
    // Three windows need two resizers, so the children of the split read container, resizer,
    // container, resizer, container: "CRCRC".
    Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")}), Window({Item(L"c")})}));
    page.OnLayout([&](Query layout) {
        const Query split = layout.Children(Part(L"container-horizontal"));
        EXPECT_EQ(split.GetLength(), 1);
        EXPECT_EQ(LayoutPage::Shape(split), "CRCRC");
        EXPECT_EQ(split.Children(Part(L"resizer-horizontal")).GetLength(), 2);
    });

    // A split with an empty item list is still a layout: its container exists without children and
    // is written back unchanged, unlike the rejected layouts of the next test, which read back as
    // null.
    Build(L"{\"layout\":\"vertical\",\"items\":[]}");
    page.OnLayout([&](Query layout) {
        EXPECT_EQ(layout.Children(Part(L"container-vertical")).GetLength(), 1);
        EXPECT_EQ(LayoutPage::Shape(layout.Children(Part(L"container-vertical"))), "");
    });
    EXPECT_EQ(Config(), L"{\"layout\":\"vertical\",\"items\":[]}");
}

TEST_P(LayoutReaderTest, AnUnknownKindOrANodeWithoutItemsBuildsNothing)
{
    // Three ways to be rejected: a kind that differs from a known one only in its capital letter,
    // a window without "items", and text that is not JSON. All three run on the same page, so each
    // build also follows a rejected one.
    for (const std::wstring& layout :
         {std::wstring(L"{\"layout\":\"Horizontal\",\"items\":[") + Window({Item(L"a")}) + L"]}",
          std::wstring(L"{\"layout\":\"window\"}"), std::wstring(L"not json")}) {
        Build(layout);
        page.OnLayout([&](Query target) {
            EXPECT_EQ(target.Children(Part(L"container")).GetLength(), 0) << Utility::ConvertString(layout);
        });
        EXPECT_TRUE(GetParam().isEmpty(page));
        EXPECT_EQ(Config(), L"null");
    }
    // Here the unknown node sits inside a valid split. The two resizers for three items remain and
    // only the middle container is gone, which leaves C, R, R, C.
    Build(Split(L"horizontal", {Window({Item(L"a")}), L"{\"layout\":\"tabs\",\"items\":[]}", Window({Item(L"c")})}));
    page.OnLayout([&](Query layout) {
        EXPECT_EQ(LayoutPage::Shape(layout.Children(Part(L"container-horizontal"))), "CRRC")
            << "the unknown node is left out with the resizers kept, the rest built";
    });
}

// Only numbers from one pixel to a million, or text that reads as one, give the three inline styles:
// a smaller size would be written back as 0, a larger one (or an infinite one) is nonsense.
TEST_P(LayoutReaderTest, SizesFromOnePixelToAMillionBecomeFixedFlexBasesWrittenBackWhole)
{
    // When sized is false, basis and written are placeholders; written is then null and must not
    // be turned into a string.
    struct Case {
        const wchar_t* size;
        bool sized;
        float basis;
        const wchar_t* written;
    };
    // The limits are tested from both sides: 1 passes and 0.5 fails, 1000000 passes and 1000000.5
    // fails. 250.7 keeps its fraction in the flex basis but is written as 250, cut and not rounded
    // to 251. The text "1e400" is beyond the range of a double.
    const std::vector<Case> cases = {
        {L"0", false, 0, nullptr},        {L"-40", false, 0, nullptr},       {L"\"wide\"", false, 0, nullptr},
        {L"\"250\"", true, 250, L"250"},  {L"250.7", true, 250.7f, L"250"}, {L"true", false, 0, nullptr},
        {L"1", true, 1, L"1"},            {L"0.5", false, 0, nullptr},       {L"1000000", true, 1e6f, L"1000000"},
        {L"1000000.5", false, 0, nullptr}, {L"1.9e21", false, 0, nullptr}, {L"\"1e400\"", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        const std::wstring size = std::wstring(L",\"size\":") + c.size;
        Build(Split(L"horizontal", {Window({Item(L"a")}, size), Window({Item(L"b")})}));
        Variant basis, grow, shrink;
        page.OnLayout([&](Query layout) {
            // The outer Children call finds the split and the inner one its windows; Eq(0) is the
            // window that carries the size.
            const Query first = layout.Children(Part(L"container")).Children(Part(L"container")).Eq(0);
            basis = first.Css(cssom::CssPropertyName::FlexBasis);
            grow = first.Css(cssom::CssPropertyName::FlexGrow);
            shrink = first.Css(cssom::CssPropertyName::FlexShrink);
        });
        EXPECT_EQ(basis.IsCssLength(), c.sized) << Utility::ConvertString(c.size);
        const std::wstring written = Config();
        if (c.sized) {
            EXPECT_FLOAT_EQ(basis.GetCssLength().value, c.basis);
            EXPECT_EQ(grow.GetFloat(), 0);
            EXPECT_EQ(shrink.GetFloat(), 0);
            // The search text runs on to the comma and "items", so a written 250.7 would not pass
            // for 250.
            EXPECT_NE(written.find(L"{\"layout\":\"window\",\"size\":" + std::wstring(c.written) + L",\"items\""),
                      std::wstring::npos)
                << Utility::ConvertString(written);
        } else {
            // Only the first window was given a size, so the word may not appear anywhere in the
            // text, not even with a value of 0.
            EXPECT_EQ(written.find(L"size"), std::wstring::npos) << Utility::ConvertString(written);
        }
    }
}

TEST_P(LayoutReaderTest, ItemsWithoutAWindowGetNoTab)
{
    // Set before Build, because the factory is asked for the windows while the layout is being
    // built.
    page.missing = {L"b"};
    Build(Window({Item(L"a"), Item(L"b"), Item(L"c")}));
    page.OnLayout([&](Query layout) {
        const Query tabs = layout.Find(Part(L"panel-title-item"));
        ASSERT_EQ(tabs.GetLength(), 2);
        EXPECT_EQ(tabs.Eq(0).Find(Part(L"panel-title-item-label")).Text(), L"a");
        EXPECT_EQ(tabs.Eq(1).Find(Part(L"panel-title-item-label")).Text(), L"c");
        EXPECT_TRUE(tabs.Eq(0).HasClass(Selected()));
        EXPECT_FALSE(tabs.Eq(1).HasClass(Selected()));
        // Part() gives a selector while HasClass wants a bare class name, so the first character
        // is cut off.
        EXPECT_FALSE(tabs.HasClass(Part(L"panel-title-item-grow").substr(1)));
    });
    // The first tab's window shows and the other one waits hidden, while the window of "b" is not
    // in the page at all.
    EXPECT_FALSE(page.Hidden(L"#w-a"));
    EXPECT_TRUE(page.Hidden(L"#w-c"));
    EXPECT_EQ(page.Count(L"#w-b"), 0);
}

// As built: the docking layout's row relayout takes the select look from a lone tab later.
TEST_P(LayoutReaderTest, ALoneTabIsSelectedAndGrows)
{
    // Starting from two tabs makes the single tab below proof that the new layout replaced the old
    // one instead of adding to it.
    Build(Window({Item(L"a"), Item(L"b")}));
    GetParam().inspectBuilt(page, Window({Item(L"a")}), [&](Query target) {
        const Query tabs = target.Find(Part(L"panel-title-item"));
        ASSERT_EQ(tabs.GetLength(), 1);
        EXPECT_TRUE(tabs.HasClass(Part(L"panel-title-item-grow").substr(1)));
        EXPECT_TRUE(tabs.HasClass(Selected()));
    });
}

// Configs reach the factory as compact text and come back as JSON values; a missing one as "" and
// then as null, which a second read hands over as "null".
TEST_P(LayoutReaderTest, ConfigsTravelAsCompactTextAndComeBackAsValues)
{
    Build(Window({Item(L"a", L"{ \"a\" : 1 }"), Item(L"b")}));
    // TakeCalls also clears the record: the second check below lists only the two calls made by
    // the reconfiguration.
    EXPECT_THAT(page.TakeCalls(), ElementsAre(LayoutPage::Call{L"a", L"{\"a\":1}"}, LayoutPage::Call{L"b", L""}));
    const std::wstring written = Config();
    // The whole text is compared, so the order of the keys and the absence of spaces are part of
    // what is tested.
    EXPECT_EQ(written, L"{\"layout\":\"window\",\"items\":[{\"id\":\"a\",\"name\":\"a\",\"config\":{\"a\":1}},"
                       L"{\"id\":\"b\",\"name\":\"b\",\"config\":null}]}");
    GetParam().reconfig(page, written);
    EXPECT_THAT(page.TakeCalls(), ElementsAre(LayoutPage::Call{L"a", L"{\"a\":1}"}, LayoutPage::Call{L"b", L"null"}));
}

TEST_P(LayoutReaderTest, WritingWhatWasWrittenGivesTheSameLayout)
{
    const std::wstring layout =
        Split(L"vertical",
              {Split(L"horizontal", {Window({Item(L"a"), Item(L"b", L"[1,2]")}, L",\"size\":300"), Window({Item(L"c")})}),
               Window({Item(L"d", L"{\"showTitle\":true}")}, L",\"size\":120.5")});
    Build(layout);
    const std::wstring once = Config();
    GetParam().reconfig(page, once);
    // Compared with the first written text and not with the input, because 120.5 loses its
    // fraction on the first write; from then on the text must stay stable.
    EXPECT_EQ(Config(), once);
    EXPECT_NE(once.find(L"\"size\":300"), std::wstring::npos);
    EXPECT_NE(once.find(L"\"size\":120"), std::wstring::npos);
}

TEST_P(LayoutReaderTest, EmptyLeavesNoLayout)
{
    Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")})}));
    // Without this check the later one could pass on a control that had reported itself empty all
    // along.
    EXPECT_FALSE(GetParam().isEmpty(page));
    GetParam().empty(page);
    EXPECT_TRUE(GetParam().isEmpty(page));
    EXPECT_EQ(Config(), L"null");
}

// The generator replaces the default index with the control's name, so a test ends in /MultiWnd or
// /MultiWndExtend.
INSTANTIATE_TEST_SUITE_P(BothControls, LayoutReaderTest, ::testing::ValuesIn(Controls()),
                         [](const ::testing::TestParamInfo<Control>& info) { return std::string(info.param.name); });

// Misuse throws before anything changes, for both controls.
TEST(LayoutPreconditionTest, BuildNeedsATargetAndTheOthersABuild)
{
    LayoutPage page;
    // The element "other" is never built on, which makes it a valid target for a control that has
    // no build yet.
    ASSERT_TRUE(page.LoadFrame(1000, 600, "", "<div id=\"other\">kept</div>"));
    // Taken once and compared after each case, so anything a failed call leaves behind is reported
    // under the operation that left it.
    const std::string before = page.Dump(L"body");
    struct Case {
        const char* operation;
        const char* error;
        std::function<void(ObjectLocalPtr<dom::Document>& document)> call;
    };
    const std::wstring layout = Window({Item(L"a")});
    // The two Build cases use a control made without a target; the others attach to "#other" but
    // skip Build, hence the two different messages.
    const std::vector<Case> cases = {
        {"MultiWnd::Build", "StatusError: have not attached target",
         [&](auto& document) { ui::MultiWnd().Build(document, page.Factory(), layout); }},
        {"MultiWndExtend::Build", "StatusError: have not attached target",
         [&](auto& document) { ui::MultiWndExtend().Build(document, page.Factory(), layout); }},
        {"MultiWnd::Config(layout)", "StatusError: have not built control",
         [&](auto& document) { ui::MultiWnd(Query(document, L"#other")).Config(layout); }},
        {"MultiWnd::Config()", "StatusError: have not built control",
         [&](auto& document) { ui::MultiWnd(Query(document, L"#other")).Config(); }},
        {"MultiWnd::AddWindow(json)", "StatusError: have not built control",
         [&](auto& document) { ui::MultiWnd(Query(document, L"#other")).AddWindow(L"{\"items\":[" + Item(L"a") + L"]}"); }},
        {"MultiWnd::AddWindow(json, panel)", "StatusError: have not built control",
         [&](auto& document) {
             ui::MultiWnd(Query(document, L"#other")).AddWindow(L"{\"items\":[]}", Query(document, L"#other"));
         }},
        {"MultiWndExtend::Config(layout)", "StatusError: have not built control",
         [&](auto& document) { ui::MultiWndExtend(Query(document, L"#other")).Config(layout); }},
        {"MultiWndExtend::Config()", "StatusError: have not built control",
         [&](auto& document) { ui::MultiWndExtend(Query(document, L"#other")).Config(); }},
    };
    for (const Case& c : cases) {
        // Stays empty if nothing is thrown, which then fails the comparison with the expected
        // error.
        std::string thrown;
        page.Act([&](const DocumentHandle& shown) {
            // The cases take a non-const reference, while the page hands out a const one, so they
            // get a local copy of the handle.
            ObjectLocalPtr<dom::Document> document = shown;
            try {
                c.call(document);
            } catch (const Exception& failure) {
                thrown = Utility::ConvertString(failure.GetMessageAsString());
            }
        });
        EXPECT_EQ(thrown, c.error) << c.operation;
        EXPECT_EQ(page.Dump(L"body"), before) << c.operation;
    }
    // The Build cases were handed a working factory, so an empty record shows that the target is
    // checked before any window is requested.
    EXPECT_TRUE(page.TakeCalls().empty()) << "no window was asked for";
}

}  // namespace
}  // namespace norvane::tessel::test
