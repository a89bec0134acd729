/*
 * Shows a keyboard on the screen as a custom element and turns clicks on its keys into text in the
 * inputs that its selector attribute names, or into /keyboard-press events if it names none.
 * Created and cloned keyboards share one style and markup, loaded once. Connecting puts a copy of
 * the template with shuffled keys into the shadow root and attaches the click handlers. Shift and
 * caps lock change classes on the key labels, and a later click reads those classes to find the
 * character, so the labels shown and the text written agree.
 */
#include "varselex/login/KeyBoard.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

namespace {

constexpr wchar_t kCommonStyle[] = L"/tessel/ui/common.css";
constexpr wchar_t kStyle[] = L"/client/general-element/KeyBoard.css";
constexpr wchar_t kTemplate[] = L"/client/general-element/KeyBoard.html";
constexpr wchar_t kPress[] = L"/keyboard-press";
// The length bound of a target without maxlength.
constexpr int kUnlimited = 9999;

// The style and template of every keyboard of the process, read by the first creation on any window
// thread. The flag is set, with release, only once both texts are in place; a load that throws leaves
// it unset, so the next creation tries again.
struct SharedTexts {
    // Guards the loading alone. Once the flag is set the texts no longer change, so they are read
    // without the lock.
    std::mutex mutex;
    std::atomic<bool> loaded{false};
    std::wstring style;
    std::wstring markup;
};

SharedTexts& Texts()
{
    // Built on the first call, which the language makes safe between threads, and kept until the
    // process ends, so references to the texts stay valid.
    static SharedTexts texts;
    return texts;
}

const SharedTexts& LoadedTexts()
{
    SharedTexts& texts = Texts();
    if (!texts.loaded.load(std::memory_order_acquire)) {
        const std::lock_guard lock(texts.mutex);
        // Asked again under the lock, because another thread may have loaded the texts while this
        // one waited. Relaxed order is enough here, as the mutex orders the two threads.
        if (!texts.loaded.load(std::memory_order_relaxed)) {
            // Both texts are read into locals first, so a load that throws leaves the shared ones
            // untouched. The keyboard's own style follows the common one and so wins between rules
            // of equal weight.
            std::wstring style = Utility::LoadTextFile(kCommonStyle) + Utility::LoadTextFile(kStyle);
            std::wstring markup = Utility::LoadTextFile(kTemplate);
            texts.style = std::move(style);
            texts.markup = std::move(markup);
            texts.loaded.store(true, std::memory_order_release);
        }
    }
    return texts;
}

// 0 to n - 1 shuffled from the front with rand: entry k changes place with one of 0..k.
std::vector<int> Shuffled(int n)
{
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Starts at 1, since entry 0 has nothing to change with. For n = 3, drawing 0 and then 0 turns
    // 0 1 2 into 1 0 2 and then into 2 0 1. With n of 0 or 1 the order is returned as it is.
    for (int k = 1; k < n; ++k) {
        const int j = std::rand() % (k + 1);
        if (j != k) {
            std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(j)]);
        }
    }
    return order;
}

// The inputs of the set; the keys write nothing else.
Query InputsOf(const Query& nodes)
{
    std::vector<ObjectLocalPtr<dom::Element>> inputs;
    for (const Query::NodeHandle& node : nodes.Get()) {
        if (dynamic_cast<dom::HtmlInputElement*>(node.Get()) != nullptr) {
            inputs.push_back(node.Cast<dom::Element>());
        }
    }
    return Query(inputs);
}

// Takes the class from one set of nodes and gives it to another.
void MoveClass(const wchar_t* name, Query from, Query to)
{
    from.RemoveClass(name);
    to.AddClass(name);
}

}  // namespace

ObjectLocalPtr<dom::HtmlCustomElement> KeyBoard::CreateInstance(const std::wstring& tag)
{
    const SharedTexts& texts = LoadedTexts();
    return ObjectLocalPtr<dom::HtmlCustomElement>(new KeyBoard(tag, texts.style, texts.markup));
}

KeyBoard::KeyBoard(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

// Makes a new keyboard of the same tag from the shared texts; the key order is drawn when the
// clone is connected.
ObjectLocalPtr<dom::Element> KeyBoard::CloneElement() const
{
    const SharedTexts& texts = LoadedTexts();
    return ObjectLocalPtr<dom::Element>(new KeyBoard(GetNodeName(), texts.style, texts.markup));
}

void KeyBoard::OnConnected()
{
    // Works on a copy, so the template keeps its keys for the next time the element is connected.
    Query keyboard = GetTemplate().Clone(true, true, true);
    Query numbers = keyboard.Find(L".key-number").Eq(0);
    Query signs = keyboard.Find(L".key-sign").Eq(0);
    Query letters = keyboard.Find(L".key-char").Eq(0);
    const Query digitKeys = numbers.Children(L".key-item").Detach();
    const Query signKeys = signs.Children(L".key-item").Detach();
    const Query letterKeys = letters.Children(L".key-item").Detach();

    // Seeded by the second: keyboards connected within one second share their order.
    std::srand(static_cast<unsigned int>(Utility::GetCurrentTimestamp() / 1000));
    const std::vector<int> columns = Shuffled(digitKeys.GetLength());
    const std::vector<int> letterOrder = Shuffled(letterKeys.GetLength());
    // Digits and signs follow the same order, so the digit and the sign of one column stay
    // together. This needs as many sign keys as digit keys: a sign key beyond that count would
    // stay detached.
    for (const int column : columns) {
        numbers.Append(digitKeys.Eq(column));
        signs.Append(signKeys.Eq(column));
    }
    for (const int letter : letterOrder) {
        letters.Append(letterKeys.Eq(letter));
    }

    Query root = GetShadowRoot();
    // Emptied first, so that connecting again replaces the old keys. The handlers come after the
    // append because Find sees just the nodes already in the root.
    root.Empty().Append(keyboard);
    // The current target is the key the handler sits on, even if the click landed on a label
    // inside it.
    root.Find(L".key-item").Click([this](ObjectLocalPtr<dom::Event> event) { OnKey(Query(event->GetCurrentTarget())); });
    root.Find(L".key-close").Click([this](ObjectLocalPtr<dom::Event>) { OnClose(); });

    // The new copy starts with shift and caps lock off and small letters shown, whatever the state
    // was before.
    keyState_ = 0;
    root.Find(L".key-caps").RemoveClass(L"active");
    root.Find(L".key-shift").RemoveClass(L"active");
    root.Find(L".key-big-toggle").AddClass(L"hidden");
    root.Find(L".key-small-toggle").RemoveClass(L"hidden");
}

void KeyBoard::OnAttributeChanged(const std::set<std::wstring>&)
{
    SendEvent(L"/comm", true);
}

void KeyBoard::OnKey(Query key)
{
    const Query root = GetShadowRoot();
    const std::wstring selector = GetAttribute(L"selector");
    // An empty selector would name every node: it names no target.
    const Query targets = selector.empty() ? Query() : InputsOf(Query(GetDocument(), selector));

    // Shift and caps lock each toggle; the state is shift 1 plus caps lock 2.
    if (key.HasClass(L"key-shift") || key.HasClass(L"key-caps")) {
        if (key.HasClass(L"active")) {
            key.RemoveClass(L"active");
        } else {
            key.AddClass(L"active");
        }
        // Read back from the classes after the toggle, so the state matches the keys shown: shift
        // pressed while caps lock is active gives 1 + 2 = 3.
        keyState_ = (root.Find(L".key-shift").Eq(0).HasClass(L"active") ? 1 : 0) +
                    (root.Find(L".key-caps").Eq(0).HasClass(L"active") ? 2 : 0);
        ApplyKeyState(keyState_);
        return;
    }
    if (key.HasClass(L"key-back")) {
        if (!targets) {
            // Without a target there is no text to shorten, so the listener gets the word "delete"
            // in place of a character.
            SendEvent(kPress, PressParam(L"delete"), true);
            return;
        }
        std::wstring value = targets.Val();
        if (!value.empty()) {
            value.pop_back();
        }
        // The const set is copied to call the writing form of Val. One value was read for the
        // whole set, so several targets end up with the same text.
        Query(targets).Val(value);
        return;
    }

    std::wstring character;
    // A key with an active label writes that one. Otherwise the key has a small and a big label,
    // and the small one is taken if the big one is hidden.
    if (const Query active = key.Find(L".key-active")) {
        character = active.Eq(0).Text();
    } else if (key.Find(L".hidden").Filter(L".key-b")) {
        character = key.Find(L".key-s").Eq(0).Text();
    } else {
        character = key.Find(L".key-b").Eq(0).Text();
    }
    if (!targets) {
        SendEvent(kPress, PressParam(character), true);
        return;
    }
    const std::wstring value = targets.Val();
    const int maxLength = static_cast<dom::HtmlInputElement*>(targets.Get(0).Get())->GetMaxLength();
    // A maxlength of 0 or less counts as no bound. With 6, a sixth character is still added to
    // five, and a press at six changes nothing.
    const std::size_t limit = static_cast<std::size_t>(maxLength > 0 ? maxLength : kUnlimited);
    if (value.size() < limit) {
        Query(targets).Val(value + character);
    }
}

void KeyBoard::OnClose()
{
    GetShadowRoot().Hide();
    SetAttribute(L"show", L"false");
    // The empty parameter tells closing from a key press, which carries JSON.
    SendEvent(kPress, L"", true);
}

void KeyBoard::ApplyKeyState(std::int32_t state)
{
    if (state < 0 || state > 3) {
        return;
    }
    // Shift and caps lock cancel each other for letters but not for the other keys: state 3 shows
    // small letters with shifted signs, and state 2 shows big letters with unshifted signs.
    const bool upperCase = state == 1 || state == 2;
    const bool shifted = state == 1 || state == 3;
    const Query root = GetShadowRoot();
    const Query upper = root.Find(L".key-big-toggle");
    const Query lower = root.Find(L".key-small-toggle");
    if (upperCase) {
        MoveClass(L"hidden", upper, lower);
    } else {
        MoveClass(L"hidden", lower, upper);
    }
    for (const wchar_t* container : {L".key-sign", L".key-number", L".key-only"}) {
        const Query unshifted = root.Find(container).Eq(0).Find(L".key-s");
        for (int i = 0; i < unshifted.GetLength(); ++i) {
            const Query key = unshifted.Eq(i);
            if (shifted) {
                // The shifted label must be the next sibling of the .key-s label in the template,
                // as the class moves between these two. OnKey then reads the label that has it.
                MoveClass(L"key-active", key, key.Next());
            } else {
                MoveClass(L"key-active", key.Next(), key);
            }
        }
    }
}

std::wstring KeyBoard::PressParam(const std::wstring& value) const
{
    const std::shared_ptr<Json> press = Json::Create();
    press->Set(L"/value", value);
    // The selector goes along so that a listener can tell which field the press was meant for.
    press->Set(L"/selector", GetAttribute(L"selector"));
    return press->Stringify(false);
}

}  // namespace norvane::tessel::test
