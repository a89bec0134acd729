/*
 * Turns a mouse down on a header handle into a column resize or a column move, applied to the
 * header, the row template and the table's rows alike. Starter's listener stores the start values
 * on the pressed cell and starts a drag, whose document listeners pass mouse moves to Resize or
 * Move until a mouse up reaches End. Both compute from the stored start values and the present
 * pointer position, not from the previous event, so no error builds up. The table is held weakly
 * and looked up again for each event.
 */
#include "tesselcore/ui/detail/TableHeaderDrag.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/EventType.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Variant.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace norvane::tessel::ui::detail {

namespace {

using cssom::CssPropertyName;

// What the mouse down stores on the cell.
constexpr const wchar_t* kMouseX = L"mouse-x";
constexpr const wchar_t* kItemWidth = L"item-width";
constexpr const wchar_t* kFrozenColumnWidth = L"frozen-column-width";
constexpr const wchar_t* kNormalColumnWidth = L"normal-column-width";
constexpr const wchar_t* kInitScrollWidth = L"init-scroll-width";
// The start index stays fixed for the whole drag, while the current index follows the cell as Move
// shifts it.
constexpr const wchar_t* kInitItemIndex = L"init-item-index";
constexpr const wchar_t* kCurrentItemIndex = L"current-item-index";

constexpr float kDefaultMinWidth = 100;

// The position of the element among its parent's element children.
int IndexOf(const Query& element)
{
    int index = 0;
    for (Query previous = element.Prev(); previous; previous = previous.Prev()) {
        ++index;
    }
    return index;
}

// A limit of a resize from the cell's data item; 0, also for a missing one, means the fallback.
float Limit(const Query& cell, const wchar_t* name, float fallback)
{
    const float value = cell.Data(name).GetFloat();
    return value != 0 ? value : fallback;
}

// Moves the cell at from before the one at to when it goes left, after it when it goes right; with
// mark, the moved cell carries the moving-column class and the one it passed loses it.
void MoveCell(const Query& cells, int from, int to, bool mark)
{
    // Either way the moved cell ends at index to and the cells between shift by one. With A B C D,
    // from 0 to 2 gives B C A D, and from 3 to 1 gives A D B C.
    Query moved = cells.Eq(from);
    Query passed = cells.Eq(to);
    if (to < from) {
        passed.Before(moved);
    } else {
        passed.After(moved);
    }
    if (mark) {
        passed.RemoveClass(kMovingColumnClass);
        moved.AddClass(kMovingColumnClass);
    }
}

}  // namespace

dom::EventListener HeaderDrag::Starter(const std::weak_ptr<TableState>& state, const TableNames& names)
{
    // The names are captured by address, so they must outlive the listener and any drag it starts.
    return TableState::WhileAlive(state, [state, names = &names](TableState& table,
                                                                  const ObjectLocalPtr<dom::Event>& event) {
        const auto* mouse = dynamic_cast<const dom::MouseEvent*>(event.Get());
        const Query pressed(event->GetTarget());
        // The resizer must itself be the target, while a dragger may be any element around it. A
        // resizer inside a dragger therefore resizes.
        const bool resize = pressed.HasClass(names->resizer);
        if (mouse == nullptr || (!resize && !pressed.Closest(names->draggerSelector))) {
            return;
        }
        Query cell = pressed.Closest(names->headerCellSelector);
        if (!cell) {
            return;
        }
        const int index = IndexOf(cell);
        cell.Data(kMouseX, Variant(mouse->GetPageX()))
            .Data(kItemWidth, Variant(cell.Width()))
            .Data(kFrozenColumnWidth, Variant(table.frozenWidth))
            .Data(kNormalColumnWidth, Variant(table.normalWidth))
            .Data(kInitScrollWidth, Variant(cell.Parent().Width()))
            .Data(kInitItemIndex, Variant(index))
            .Data(kCurrentItemIndex, Variant(index));
        // This object is a temporary; the drag lives on in the copies that its listeners hold.
        HeaderDrag(state, *names, table, std::move(cell), resize).Start();
        event->StopImmediatePropagation();
    });
}

// The cell is declared before the cell list, so it is already initialized when the list is read
// from its parent. Keep that member order.
HeaderDrag::HeaderDrag(const std::weak_ptr<TableState>& state, const TableNames& names, const TableState& table,
                       Query cell, bool resize)
    : state_(state),
      names_(&names),
      document_(table.document),
      rowTemplate_(table.rowTemplate),
      uuid_(Utility::GetUuid()),
      cell_(std::move(cell)),
      cells_(ElementChildren(cell_.Parent())),
      resize_(resize)
{
}

void HeaderDrag::Start() const
{
    // Each listener holds a copy of the drag, and with it the document, until the mouse up.
    const dom::EventListener listener = [drag = *this](ObjectLocalPtr<dom::Event> event) mutable {
        drag.OnEvent(event);
    };
    // The listeners hold separate copies of the drag, so progress such as the current index is
    // kept in the cell's data items and not in members.
    Query(document_)
        .Bind(dom::EventType::MouseMove, listener, true, uuid_)
        .Bind(dom::EventType::MouseUp, listener, true, uuid_);
}

void HeaderDrag::Unbind() const
{
    Query(document_).Unbind(dom::EventType::MouseMove, uuid_, true).Unbind(dom::EventType::MouseUp, uuid_, true);
}

void HeaderDrag::OnEvent(const ObjectLocalPtr<dom::Event>& event)
{
    // Held until the event is handled, for a page callback that destroys the table.
    const std::shared_ptr<TableState> table = state_.lock();
    // A state that can still be locked may belong to a table that is no longer alive, so both are
    // checked.
    if (!table || !table->IsAlive()) {
        Unbind();
        return;
    }
    if (event->GetType() == dom::EventType::MouseUp) {
        End(*table);
        event->StopPropagation();
        // The drag is unbound and its marks are cleared before the page callback runs. The local
        // pointer keeps the callback itself alive should it replace or destroy the table's
        // notifier.
        if (const std::shared_ptr<const TableState::Notifier> notify = table->columnChanged) {
            (*notify)();
        }
        return;
    }
    const auto* mouse = dynamic_cast<const dom::MouseEvent*>(event.Get());
    if (mouse == nullptr) {
        return;
    }
    if (resize_) {
        Resize(*table, mouse->GetPageX());
    } else {
        Move(*table, mouse->GetPageX());
    }
    event->StopPropagation();
    event->PreventDefault();
}

void HeaderDrag::Resize(TableState& table, float pageX)
{
    const float itemWidth = cell_.Data(kItemWidth).GetFloat();
    const float minWidth = Limit(cell_, L"min-width", kDefaultMinWidth);
    const float maxWidth = Limit(cell_, L"max-width", std::numeric_limits<float>::max());
    // An item 150 wide, pressed at x 400, becomes 180 with the pointer at 430. At 320 it would be
    // 70 and is raised to the default minimum of 100. The maximum is applied last, so it wins over
    // a larger minimum.
    const float width = std::min(std::max(pageX + itemWidth - cell_.Data(kMouseX).GetFloat(), minWidth), maxWidth);
    const float delta = width - itemWidth;

    Query& target = table.Target();
    float sl = target.ScrollLeft();
    const float headerWidth = delta + cell_.Data(kInitScrollWidth).GetFloat();
    // A narrower header brings its right end back to the right edge of the view.
    if (sl != 0 && target.ContentWidth() > headerWidth - sl) {
        // With a header of 900, a view of 600 and a scroll of 400, only 500 would remain to fill
        // the view, so the scroll drops to 300. A header narrower than the view gives 0.
        sl = std::max(0.0f, headerWidth - target.ContentWidth());
        target.ScrollLeft(sl);
        // The table may have ended during the scroll change, so it is checked again before its
        // rows are touched.
        if (!table.IsAlive()) {
            return;
        }
    }
    // A resize never reorders columns, so the start index still fits the header, the template and
    // the rows.
    const int column = cell_.Data(kInitItemIndex).GetInt();
    cell_.Css(CssPropertyName::FlexBasis, Pixels(width));
    ElementChildren(rowTemplate_).Eq(column).Css(CssPropertyName::FlexBasis, Pixels(width));
    for (const Query& row : table.rows) {
        ElementChildren(row).Eq(column).Css(CssPropertyName::FlexBasis, Pixels(width));
    }
    if (table.frozenColumnCount > 0) {
        if (cell_.HasClass(names_->frozenHeaderCell)) {
            // Added to the width at the mouse down, not to the present one, which already contains
            // earlier moves of this drag. The fraction of the change is cut off: 20.7 on 240 gives
            // 260.
            table.frozenWidth = static_cast<int>(delta) + cell_.Data(kFrozenColumnWidth).GetInt();
        } else {
            table.normalWidth = static_cast<int>(delta) + cell_.Data(kNormalColumnWidth).GetInt();
        }
        table.PlaceFrozenColumns(sl);
    }
}

void HeaderDrag::Move(const TableState& table, float pageX)
{
    const float dx = pageX - cell_.Data(kMouseX).GetFloat();
    const int start = cell_.Data(kInitItemIndex).GetInt();
    const int current = cell_.Data(kCurrentItemIndex).GetInt();
    const auto hasDragger = [this](int i) { return static_cast<bool>(cells_.Eq(i).Find(names_->draggerSelector)); };
    // The farthest column with a dragger whose cumulative width from the start the pointer has passed;
    // frozen columns, last, are never passed to the right.
    int to = start;
    float sum = 0;
    if (dx > 0) {
        for (int i = start + 1; i < cells_.GetLength() - table.frozenColumnCount; ++i) {
            sum += cells_.Eq(i).Width();
            // With columns 100 wide and a start at 1, a dx of 210 reaches sums of 100 and 200 and
            // picks column 3. A column without a dragger is no landing place, but its width still
            // counts towards those beyond it.
            if (dx >= sum && hasDragger(i)) {
                to = i;
            }
        }
    } else {
        for (int i = start - 1; i >= 0; --i) {
            sum -= cells_.Eq(i).Width();
            if (dx <= sum && hasDragger(i)) {
                to = i;
            }
        }
    }
    if (to == current) {
        return;
    }
    // The children are read afresh because cells_ keeps the order of the mouse down, whereas
    // current and to are positions in the present order. Going back to the start index restores
    // the original order.
    MoveCell(ElementChildren(cell_.Parent()), current, to, true);
    // The template is reordered without the mark, since End clears the class from the header and
    // the rows only.
    MoveCell(ElementChildren(rowTemplate_), current, to, false);
    for (const Query& row : table.rows) {
        MoveCell(ElementChildren(row), current, to, true);
    }
    cell_.Data(kCurrentItemIndex, Variant(to));
}

void HeaderDrag::End(const TableState& table)
{
    // Unbinding comes first, so no further move reaches this drag. After a resize there are no
    // marks of its own to remove, and the rest changes nothing.
    Unbind();
    ElementChildren(cell_.Parent()).RemoveClass(kMovingColumnClass);
    for (const Query& row : table.rows) {
        ElementChildren(row).RemoveClass(kMovingColumnClass);
    }
}

}  // namespace norvane::tessel::ui::detail
