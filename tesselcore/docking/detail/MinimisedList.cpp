/*
 * Hands out numbered slots to minimised dialogs and computes where each bar lies. The list lives
 * as text in the main frame's data, so separate MinimisedList objects over one frame share it.
 * Claim must come before Place, because the first claim records the start geometry that Place
 * reads.
 */
#include "tesselcore/docking/detail/MinimisedList.h"

#include "tesselcore/docking/detail/DialogFrame.h"
#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::ui::detail {

namespace {

constexpr const wchar_t* kMinList = L"min-list";
constexpr const wchar_t* kStartWidth = L"min-list-start-width";
constexpr const wchar_t* kStartHeight = L"min-list-start-height";
constexpr const wchar_t* kStartX = L"min-list-start-x";
constexpr const wchar_t* kStartY = L"min-list-start-y";
constexpr wchar_t kSeparator = L'|';
constexpr const wchar_t* kTaken = L"1";
constexpr const wchar_t* kFree = L"0";
// The first row's bottom keeps this far from the main frame's bottom.
constexpr float kBottomGap = 10;

// The flags of the list; the splitter drops the empty pieces between separators.
std::vector<std::wstring> Flags(const std::wstring& list)
{
    std::vector<std::wstring> flags;
    Utility::Split(list, kSeparator, flags, std::numeric_limits<int>::max());
    std::erase(flags, std::wstring());
    return flags;
}

std::wstring Join(const std::vector<std::wstring>& flags)
{
    std::wstring list;
    for (const std::wstring& flag : flags) {
        // The separator also follows the last flag, which lets Claim append a new slot to the text
        // directly.
        list += flag + kSeparator;
    }
    return list;
}

}  // namespace

MinimisedList::MinimisedList(Query mainFrame)
    : mainFrame_(std::move(mainFrame))
{
}

int MinimisedList::Claim()
{
    const Variant list = mainFrame_.Data(kMinList);
    if (!list.IsString()) {
        // The geometry is recorded once and not updated by later claims, so slots keep their
        // places. A frame 800 high gives a start y of 800 - 40 - 10 = 750.
        const float height = mainFrame_.Height();
        mainFrame_.Data(kMinList, std::wstring(kTaken) + kSeparator)
            .Data(kStartWidth, mainFrame_.Width())
            .Data(kStartHeight, height)
            .Data(kStartX, mainFrame_.Offset().x)
            .Data(kStartY, height - kBarHeight - kBottomGap);
        return 0;
    }
    std::vector<std::wstring> flags = Flags(list.GetString());
    // The lowest free slot is reused: "1|0|1|" gives slot 1.
    const auto free = std::find(flags.begin(), flags.end(), kFree);
    if (free == flags.end()) {
        mainFrame_.Data(kMinList, list.GetString() + kTaken + kSeparator);
        // The count before the append is the new slot's index: "1|1|" gives 2.
        return static_cast<int>(flags.size());
    }
    *free = kTaken;
    mainFrame_.Data(kMinList, Join(flags));
    return static_cast<int>(free - flags.begin());
}

void MinimisedList::Release(Query box)
{
    const Variant slot = box.Data(kIsMinIndex);
    const Variant list = mainFrame_.Data(kMinList);
    if (!slot.IsInt() || !list.IsString()) {
        return;
    }
    std::vector<std::wstring> flags = Flags(list.GetString());
    if (slot.GetInt() >= 0 && slot.GetInt() < static_cast<int>(flags.size())) {
        // The flag is freed but not removed, since removing it would shift the numbers of later
        // slots.
        flags[static_cast<std::size_t>(slot.GetInt())] = kFree;
    }
    mainFrame_.Data(kMinList, Join(flags));
    // Without an index, a second release of the same box does nothing.
    box.Data(kIsMinIndex, Variant());
}

tessel::Offset MinimisedList::Place(int slot) const
{
    // A main frame narrower than one bar still has a column.
    const int columns = std::max(1, static_cast<int>(mainFrame_.Data(kStartWidth).GetFloat() / kBarWidth));
    // With a start width of 1000 there are 5 columns, so slot 7 falls in column 2, row 1: 402 px
    // right of the start x and 40 px above the start y.
    const int column = slot % columns;
    const int row = slot / columns;
    return tessel::Offset(static_cast<float>(column) * kBarWidth + mainFrame_.Data(kStartX).GetFloat() +
                              static_cast<float>(column),
                          mainFrame_.Data(kStartY).GetFloat() - static_cast<float>(row) * kBarHeight);
}

}  // namespace norvane::tessel::ui::detail
