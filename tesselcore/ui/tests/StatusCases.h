#pragma once

#include "ControlPage.h"

#include "tesselcore/runtime/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {

inline constexpr const char* kNotAttached = "StatusError: have not attached target";
inline constexpr const char* kNotBuilt = "StatusError: have not built control";

// A token that function objects hold while they live.
using Token = std::shared_ptr<int>;

// Function objects that hold the token while they live.
inline std::function<void(ObjectLocalPtr<dom::Event>)> Holding(const Token& token)
{
    return [token](ObjectLocalPtr<dom::Event>) {};
}

// One operation on a control that has no target or was not built, and the error it must throw
// (none: nullptr). `box` is a selection of the page's #box, for the controls that have a target.
struct StatusCase {
    std::string operation;
    const char* error;
    std::function<void(const ObjectLocalPtr<dom::Document>& document, Query& box, const Token& token)> call;
};

// Each operation makes its own check first: it throws its error, or none, and has changed neither the
// page nor its target selection, nor kept the function object it was given.
inline void ExpectStatusChecks(const std::vector<StatusCase>& cases)
{
    ControlPage page;
    ASSERT_TRUE(page.LoadBody("<div id=\"box\"><div id=\"inner\">text</div></div>",
                              "#box { position: absolute; left: 10px; top: 10px; width: 50px; height: 20px; }"));
    const std::string before = page.Dump(L"body");

    for (const StatusCase& c : cases) {
        const Token token = std::make_shared<int>(0);
        std::optional<std::string> thrown;
        int boxNodes = 0;
        page.Act([&](const ObjectLocalPtr<dom::Document>& document) {
            Query box(document, L"#box");
            try {
                c.call(document, box, token);
            } catch (const Exception& failure) {
                thrown = Utility::ConvertString(failure.GetMessageAsString());
            }
            boxNodes = box.GetLength();
        });
        if (c.error != nullptr) {
            EXPECT_EQ(thrown, c.error) << c.operation;
        } else {
            EXPECT_FALSE(thrown) << c.operation << ": " << *thrown;
        }
        EXPECT_EQ(token.use_count(), 1) << c.operation;
        EXPECT_EQ(boxNodes, 1) << c.operation;
        EXPECT_EQ(page.Dump(L"body"), before) << c.operation;
    }
}

}  // namespace norvane::tessel::test
