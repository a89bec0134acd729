/*
 * Switches a dialog between normal, minimised and maximised when its title buttons are clicked.
 * Each button carries its state as a flag in its own data, and its handler reads that flag to
 * choose between entering and leaving. The two states exclude each other, so entering one resets
 * the other button's flag and glyph. Leaving either one returns to the recorded normal geometry,
 * which is only read here.
 */
#include "tesselcore/docking/detail/StateToggles.h"

#include "tesselcore/docking/detail/DialogFrame.h"
#include "tesselcore/docking/detail/MinimisedList.h"
#include "tesselcore/dom/Query.h"

namespace norvane::tessel::ui::detail {

namespace {

// The normal geometry that the drag and the resize record; never recorded reads as 0.
void RestoreGeometry(Query& box)
{
    box.Width(box.Data(kCurWidth).GetFloat())
        .Height(box.Data(kCurHeight).GetFloat())
        .Offset(tessel::Offset(box.Data(kCurX).GetFloat(), box.Data(kCurY).GetFloat()));
}

void RemoveMinimisedLook(DialogParts& dialog)
{
    dialog.title.RemoveClass(kTitleMinimisedClasses);
    dialog.rightButtons.RemoveClass(kRightButtonsMinimisedClasses);
}

}  // namespace

void OnMinimiseToggle(ObjectLocalPtr<dom::Event> event)
{
    Query button(event->GetCurrentTarget());
    DialogParts dialog(button);
    MinimisedList list(OutermostMainFrame(button));
    if (button.Data(kIsMin).GetBool()) {
        dialog.box.RemoveClass(kMinimisedClass);
        button.Data(kIsMin, false);
        RemoveMinimisedLook(dialog);
        RestoreGeometry(dialog.box);
        dialog.content.Show();
        button.Text(kMinimiseGlyph);
        list.Release(dialog.box);
        return;
    }
    const int slot = list.Claim();
    dialog.box.AddClass(kMinimisedClass);
    button.Data(kIsMin, true);
    dialog.box.Data(kIsMinIndex, slot);
    const tessel::Offset place = list.Place(slot);
    dialog.title.AddClass(kTitleMinimisedClasses);
    dialog.rightButtons.AddClass(kRightButtonsMinimisedClasses);
    dialog.content.Hide();
    // Overwrites just the live geometry; the recorded normal one stays in the box's data for the
    // way back.
    dialog.box.Width(MinimisedList::kBarWidth).Height(MinimisedList::kBarHeight).Offset(place);
    button.Text(kRestoreGlyph);
    // A dialog minimised while maximised therefore comes back at its normal size, and the next
    // click on the maximise button maximises it again.
    dialog.rightButtons.Find(kMaxButtonSelector).Text(kMaximiseGlyph).Data(kIsMax, false);
}

void OnMaximiseToggle(ObjectLocalPtr<dom::Event> event)
{
    Query button(event->GetCurrentTarget());
    DialogParts dialog(button);
    if (button.Data(kIsMax).GetBool()) {
        RestoreGeometry(dialog.box);
        button.Data(kIsMax, false).Text(kMaximiseGlyph);
        return;
    }
    const Query mainFrame = OutermostMainFrame(button);
    // The dialog may be minimised at this point, so its look, hidden content, class and flag are
    // all undone here and below, without asking first.
    RemoveMinimisedLook(dialog);
    dialog.box.Width(mainFrame.Width()).Height(mainFrame.Height()).Offset(mainFrame.Offset());
    button.Data(kIsMax, true).Text(kRestoreGlyph);
    dialog.content.Show();
    Query minimise = dialog.rightButtons.Find(kMinButtonSelector);
    minimise.Text(kMinimiseGlyph);
    dialog.box.RemoveClass(kMinimisedClass);
    minimise.Data(kIsMin, false);
    // Both handlers build the list from the button's outermost main frame, so a slot claimed on
    // minimising can be given back from here.
    MinimisedList(mainFrame).Release(dialog.box);
}

}  // namespace norvane::tessel::ui::detail
