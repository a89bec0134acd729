// In a program of its own: the keyboard's style and template cache lives for the whole process, so
// only a process that has not made a keyboard yet can watch its first load.
#include "varselex/login/KeyBoard.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {
namespace {

TEST(KeyBoardCacheTest, AFailedLoadIsTriedAgainAndWindowThreadsShareOneLoad)
{
    ResourceLoader::ReleaseInstance();
    EXPECT_THROW(KeyBoard::CreateInstance(L"key-board"), Exception);

    ResourceLoader::CreateInstance();
    const std::wstring expectedStyle =
        Utility::LoadTextFile(L"/tessel/ui/common.css") + Utility::LoadTextFile(L"/client/general-element/KeyBoard.css");
    const std::wstring expectedTemplate = Utility::LoadTextFile(L"/client/general-element/KeyBoard.html");

    constexpr int kThreads = 6;
    std::vector<std::wstring> styles(kThreads);
    std::vector<std::wstring> templates(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, &styles, &templates] {
            const ObjectLocalPtr<dom::HtmlCustomElement> keyboard = KeyBoard::CreateInstance(L"key-board");
            styles[static_cast<std::size_t>(i)] = keyboard->GetStyleString();
            templates[static_cast<std::size_t>(i)] = keyboard->GetTemplateString();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(styles[static_cast<std::size_t>(i)], expectedStyle) << i;
        EXPECT_EQ(templates[static_cast<std::size_t>(i)], expectedTemplate) << i;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
