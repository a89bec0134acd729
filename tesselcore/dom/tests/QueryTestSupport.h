#pragma once

#include "PageTestSupport.h"

#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace norvane::tessel::test {

// Every Query test runs with a fresh library loader that makes "x-closed" custom elements (closed
// shadow roots) and "x-open" ones (open).
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceLoader::CreateInstance();
        Loader().RegisterObjectFactory(closed_);
        Loader().RegisterObjectFactory(open_);
    }
    void TearDown() override { ResourceLoader::ReleaseInstance(); }

    static ResourceLoader& Loader() { return *ResourceLoader::GetInstance(); }
    static ObjectLocalPtr<dom::HtmlDocument> Page(const std::wstring& markup)
    {
        return Loader().ParseHtml(markup, L"/p.html");
    }

    // The set as names: an element's id, or its node name when it has none; a text node's data in
    // single quotes; "#document".
    static std::wstring Names(const Query& query)
    {
        std::wstring names;
        for (const ObjectLocalPtr<dom::Node>& node : query.Get()) {
            std::wstring name = node->GetNodeName();
            if (node->GetNodeType() == dom::NodeType::Text) {
                name = L"'" + static_cast<const dom::Text&>(*node).GetData() + L"'";
            } else if (node->GetNodeType() == dom::NodeType::Element) {
                const std::wstring id = static_cast<const dom::Element&>(*node).GetId();
                name = id.empty() ? name : id;
            }
            names += (names.empty() ? L"" : L" ") + name;
        }
        return names;
    }

    std::shared_ptr<TagFactory> closed_ = std::make_shared<TagFactory>(std::set<std::wstring>{L"x-closed"});
    std::shared_ptr<TagFactory> open_ = std::make_shared<TagFactory>(std::set<std::wstring>{L"x-open"}, true);
};

}  // namespace norvane::tessel::test
