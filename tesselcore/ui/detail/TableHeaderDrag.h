#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/detail/TableNames.h"
#include "tesselcore/ui/detail/TableState.h"

#include <memory>
#include <string>

namespace norvane::tessel::ui::detail {

// One drag of a handle in a table's header cell: from the mouse down on a resizer, which changes the
// column's width, or in a dragger, which moves the column among the others, to the next mouse up
// anywhere in the document. Its listeners sit on the document in the capture phase under a fresh uuid
// for that time, and it keeps the start of the drag in data items of the cell. It works on the table's
// state while the table lives; once the table is gone, its next event only unbinds it.
class HeaderDrag {
public:
    // The table's listener of mouse downs on its header, which starts a drag on a handle and leaves
    // every other press alone.
    static dom::EventListener Starter(const std::weak_ptr<TableState>& state, const TableNames& names);

private:
    HeaderDrag(const std::weak_ptr<TableState>& state, const TableNames& names, const TableState& table, Query cell,
               bool resize);

    // Binds the drag's document listeners.
    void Start() const;
    void OnEvent(const ObjectLocalPtr<dom::Event>& event);
    void Resize(TableState& table, float pageX);
    void Move(const TableState& table, float pageX);
    void End(const TableState& table);
    void Unbind() const;

    std::weak_ptr<TableState> state_;
    const TableNames* names_;
    ObjectLocalPtr<dom::Document> document_;
    Query rowTemplate_;
    std::wstring uuid_;
    Query cell_;
    // The header's cells in their order at the mouse down.
    Query cells_;
    bool resize_;
};

}  // namespace norvane::tessel::ui::detail
