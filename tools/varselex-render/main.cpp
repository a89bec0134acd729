// varselex-render --root DIR --url /path/page.html --size WxH --png OUT.png [--window] [--input SCRIPT]
//   [--feed sim [--seed N] [--ticks N]] [--storage KEY=VALUE]... [--attr SELECTOR:NAME=VALUE]... [--dump] [--boxes]
//   [--live SECONDS]:
// draws one of the program's pages with its real elements into a PNG, as tessel-render draws any page.
//
// DIR is a program folder's "Resources" (an installed one, or the build's bin/Resources): the tool runs
// in that folder as the program does, with the program's start-up steps that need no dialog before the
// page and its shut-down after, so the page finds its backends and its local storage, and the log
// lines go to the folder's log.
//
// For pages on market data: --storage sets local-storage items (in memory, for this run) before the
// page loads. --feed sim connects the program's market backend, before the page loads, to the simulated
// exchange run inside the process on the quote servers of the folder's config.json, with both markets at
// level 2. Its clock stands still at a fixed instant and moves by --ticks ticks (0 unless given) once the
// input has run; the tool waits until what the attributes subscribed has reached the page before the
// input, and what the ticks sent before the capture, so runs of the same seed draw the same pixels. --attr sets attributes on the first element each selector finds, shadow content
// included, after the load and before the input, in the order given. --dump prints the document with
// its shadow content after the capture, --boxes the laid-out boxes of the texts that show. --live, with --window, runs the exchange in real time and keeps
// the window open that many seconds after the PNG, then writes a second PNG with "-2" before the
// extension.

#include "tools/common/PageEvents.h"
#include "tools/common/PageInput.h"
#include "tools/common/PageToolSupport.h"
#include "tools/common/ProgramPageTool.h"
#include "tools/common/RenderTool.h"
#include "tools/varselex-render/BoardOptions.h"
#include "tools/common/SimulatedFeed.h"
#include "tools/common/TextBoxes.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/Element.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace tools = norvane::tools;
namespace tessel = norvane::tessel;

// Sets the attributes in order, each on the first element its selector finds, and waits for the frame
// after them.
bool SetAttributes(tools::RenderedPage& page, const std::vector<tools::AttributeItem>& attributes, std::string& error)
{
    for (const tools::AttributeItem& attribute : attributes) {
        bool found = false;
        if (!tools::RunOnWindow(page.window, [&] {
                const auto document = page.document();
                const auto node = document ? tools::FindElement(document, attribute.selector) : nullptr;
                if (auto* element = dynamic_cast<tessel::dom::Element*>(node.Get())) {
                    element->SetAttribute(attribute.name, attribute.value);
                    found = true;
                }
            })) {
            error = "the window did not answer in time";
            return false;
        }
        if (!found) {
            error = "no element matches '" + tessel::Utility::ConvertString(attribute.selector) + "'";
            return false;
        }
    }
    if (!tools::SettleWindow(page.window)) {
        error = "the window did not answer in time";
        return false;
    }
    return true;
}

// Waits until the feed has delivered what was asked of it, or moves the paused clock first, and the
// window has drawn it.
bool WaitForFeed(tools::RenderedPage& page, tools::SimulatedFeed& feed, int ticks, std::string& error)
{
    const bool delivered = ticks > 0 ? feed.Step(ticks, error) : feed.Settle(error);
    if (delivered && !tools::SettleWindow(page.window)) {
        error = "the window did not answer in time";
        return false;
    }
    return delivered;
}

bool AfterCapture(tools::RenderedPage& page, const tools::RenderArguments& arguments, const tools::BoardOptions& board,
                  std::string& error)
{
    if (board.liveSeconds) {
        std::this_thread::sleep_for(std::chrono::seconds(*board.liveSeconds));
        if (!tools::SettleWindow(page.window)) {
            error = "the window did not answer in time";
            return false;
        }
        if (!page.writePng(tools::SecondPng(arguments.png), error)) {
            return false;
        }
    }
    if (board.dump || board.boxes) {
        std::string dump;
        if (!tools::RunOnWindow(page.window, [&] {
                dump = board.dump ? tools::DescribeDocument(page.document(), true) : std::string();
                dump += board.boxes ? tools::DescribeTextBoxes(page.document()) : std::string();
            })) {
            error = "the window did not answer in time";
            return false;
        }
        std::fputs(dump.c_str(), stdout);
        std::fflush(stdout);
    }
    return true;
}

int Render(const tools::RenderArguments& arguments, const tools::BoardOptions& board)
{
    const auto service = tessel::dataservice::GetDataService();
    for (const auto& [key, value] : board.storage) {
        if (!service->SetLocalStorageItem(key, value)) {
            std::fprintf(stderr, "varselex-render: the local storage refused '%s'\n",
                         tessel::Utility::ConvertString(key).c_str());
            return 1;
        }
    }
    std::unique_ptr<tools::SimulatedFeed> feed;
    if (board.feed) {
        feed = std::make_unique<tools::SimulatedFeed>(board.seed, !board.liveSeconds);
    }
    tools::RenderSteps steps;
    // What the attributes subscribe arrives before the input, so that the input always meets the same
    // page; the ticks run after it.
    steps.afterLoad = [&](tools::RenderedPage& page, std::string& error) {
        return SetAttributes(page, board.attributes, error) && (feed == nullptr || WaitForFeed(page, *feed, 0, error));
    };
    steps.beforeCapture = [&](tools::RenderedPage& page, std::string& error) {
        return feed == nullptr || WaitForFeed(page, *feed, board.liveSeconds ? 0 : board.ticks, error);
    };
    steps.afterCapture = [&](tools::RenderedPage& page, std::string& error) {
        return AfterCapture(page, arguments, board, error);
    };
    return tools::RenderPage("varselex-render", arguments, steps) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<tools::RenderArguments> arguments =
        tools::ReadRenderArguments(argc, argv, tools::BoardFlags(), tools::BoardValuedOptions(), error);
    const std::optional<tools::BoardOptions> board =
        arguments ? tools::ReadBoardOptions(*arguments, error) : std::nullopt;
    if (!board) {
        std::fprintf(stderr, "varselex-render: %s\nusage: %s %s\n  %s\n  SCRIPT: %s\n", error.c_str(), argv[0],
                     tools::kRenderUsage, tools::kBoardUsage, tools::kInputItemsHelp);
        return 2;
    }
    return tools::RunProgramPageTool("varselex-render", arguments->root, [&] { return Render(*arguments, *board); });
}
