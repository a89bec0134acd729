#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Object.h"

namespace norvane::tessel::ui {

// The base of every framework control: the selection of page elements that the control decorates or
// has built (its target), and the contract every control keeps. A target is given to the constructor
// or attached later; operations that need the target or the built element throw one of two status
// errors before they change anything; build, set and bind operations return the control for chaining.
// The elements belong to the document: releasing a control releases its selection, never the nodes.
class UIBase : public Object {
public:
    UIBase();
    // A copy of the selection: its nodes and its shadow-root mode.
    explicit UIBase(Query& target);
    // Takes the selection's nodes over, leaving it empty; its shadow-root mode is copied.
    explicit UIBase(Query&& target);
    ~UIBase() override;

    // The target itself: what is done through it is done to the control's target.
    Query& GetTarget() { return target_; }
    const Query& GetTarget() const { return target_; }

protected:
    // The one body of every control's Attach, by copy and by take-over.
    void AttachTarget(const Query& target);
    void AttachTarget(Query&& target);

    // Throws "StatusError: have not attached target" while the target holds no node.
    void RequireTarget() const;
    // Throws "StatusError: have not built control" unless built.
    static void RequireBuilt(bool built);

private:
    Query target_;
};

}  // namespace norvane::tessel::ui
