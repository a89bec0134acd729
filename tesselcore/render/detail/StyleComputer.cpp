/*
 * Computes the style of one node from its matched rules, its inline style and its parent's record.
 * Compute sets state_ and parent_, which the other methods read, and branches by node type. For an
 * element, Match merges the rules, ConvertValues turns them into a record that the cache shares,
 * and the background image and box shadow go into the node's own data. The result is then compared
 * with what was there before, to mark the children it affects and to spare the layout when a
 * repaint is enough. Parents must be computed before their children.
 */
#include "tesselcore/render/detail/StyleComputer.h"

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/CssStyleRule.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/render/NodeBackgroundImage.h"
#include "tesselcore/render/NodeBoxShadow.h"
#include "tesselcore/render/detail/ComputedStyleCache.h"
#include "tesselcore/render/detail/RendererLog.h"
#include "tesselcore/render/detail/ShadowScope.h"
#include "tesselcore/runtime/Exception.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace norvane::tessel::detail {

namespace {

using cssom::CssPropertyName;
using dom::NodeRenderState;
namespace NodeState = dom::NodeState;

// Candidate rules of each selector kind rank above every rule of the kinds before it, whatever their
// order numbers.
constexpr std::int64_t kTagPriority = 10000000000;
// A class rule numbered 3 ranks at 20000000003, above a tag rule numbered 500 at 10000000500. This
// holds while order numbers stay below the step of 10000000000 between two kinds.
constexpr std::int64_t kClassPriority = 20000000000;
constexpr std::int64_t kIdPriority = 30000000000;

constexpr const wchar_t* kUrlPrefix = L"url(";
constexpr const wchar_t* kLinearPrefix = L"linear-gradient(";
constexpr const wchar_t* kRadialPrefix = L"radial-gradient(";

// Anything but a keyword, an unset value included, gives the fallback. Which enumeration the
// keyword belongs to is not checked.
std::int32_t KeywordOr(const Variant& value, std::int32_t fallback)
{
    return value.IsCssEnum() ? value.GetCssEnum().value : fallback;
}

float NumberOr(const Variant& value, float fallback)
{
    return value.IsNumber() ? value.GetFloat() : fallback;
}

// Only the number of a length counts: 10%, 10pt and 10px all give 10.
float LengthNumber(const Variant& value)
{
    return value.IsCssLength() ? value.GetCssLength().value : 0;
}

// The text inside the function's parentheses: after the prefix, without a closing parenthesis.
std::wstring Arguments(const std::wstring& value, const std::wstring& prefix)
{
    // The value must start with the prefix; the callers test that first.
    std::wstring text = value.substr(prefix.size());
    // Takes off one parenthesis at most, so a colour function at the end keeps its own:
    // "linear-gradient(red, rgb(0, 0, 0))" gives "red, rgb(0, 0, 0)".
    if (text.ends_with(L')')) {
        text.pop_back();
    }
    return text;
}

// The text fields an element inherits from its parent and a text node copies from it.
auto InheritedTextFields(const dom::ComputedStyle& s)
{
    // A tuple of references: nothing is copied, and the record must outlive the comparison.
    return std::tie(s.textColor, s.fontFamily, s.fontSize, s.lineHeight, s.fontStyle, s.fontWeight, s.textAlign);
}

// The properties that only colour what is there, hide it or choose the cursor: a change of them
// repaints the element where it is. Any other may move boxes.
bool OnlyPaints(CssPropertyName name)
{
    switch (name) {
    case CssPropertyName::Visibility:
    case CssPropertyName::BorderTopStyle:
    case CssPropertyName::BorderRightStyle:
    case CssPropertyName::BorderBottomStyle:
    case CssPropertyName::BorderLeftStyle:
    case CssPropertyName::BorderTopColor:
    case CssPropertyName::BorderRightColor:
    case CssPropertyName::BorderBottomColor:
    case CssPropertyName::BorderLeftColor:
    case CssPropertyName::BackgroundColor:
    case CssPropertyName::BackgroundPositionX:
    case CssPropertyName::BackgroundPositionY:
    case CssPropertyName::BackgroundOffsetX:
    case CssPropertyName::BackgroundOffsetY:
    case CssPropertyName::BackgroundSize:
    case CssPropertyName::BackgroundWidth:
    case CssPropertyName::BackgroundHeight:
    case CssPropertyName::BackgroundRepeat:
    case CssPropertyName::BackgroundAttachment:
    case CssPropertyName::BackgroundImage:
    case CssPropertyName::Color:
    case CssPropertyName::Cursor:
        return true;
    // A property not listed counts as one that moves boxes, so a missing entry costs a layout but
    // leaves no box in the wrong place.
    default:
        return false;
    }
}

// Every property whose value differs between the two declarations only paints.
bool OnlyPaintingPropertiesDiffer(const cssom::CssStyleDeclaration* before, const cssom::CssStyleDeclaration* after)
{
    // Also covers two null pointers.
    if (before == after) {
        return true;
    }
    // Stands in for a missing declaration, so that all properties of the other one count as
    // differences.
    static const std::map<CssPropertyName, Variant> kNone;
    const std::map<CssPropertyName, Variant>& one = before != nullptr ? before->GetProperties() : kNone;
    const std::map<CssPropertyName, Variant>& other = after != nullptr ? after->GetProperties() : kNone;
    // Walks both maps side by side in key order; a property on one side alone counts as changed.
    // If Color goes from red to blue and PaddingTop is new, Color passes and PaddingTop gives
    // false.
    auto i = one.begin();
    auto j = other.begin();
    while (i != one.end() || j != other.end()) {
        if (j == other.end() || (i != one.end() && i->first < j->first)) {
            if (!OnlyPaints((i++)->first)) {
                return false;
            }
        } else if (i == one.end() || j->first < i->first) {
            if (!OnlyPaints((j++)->first)) {
                return false;
            }
        } else {
            // The value comparison comes first, so a property that moves boxes does no harm while
            // its value is the same.
            if (!(i->second == j->second) && !OnlyPaints(i->first)) {
                return false;
            }
            ++i;
            ++j;
        }
    }
    return true;
}

// The two records differ in the fields of painting properties alone.
bool OnlyPaintingFieldsDiffer(const dom::ComputedStyle& before, const dom::ComputedStyle& after)
{
    // Gives a copy of the new record the old painting fields, so what still differs is something
    // else. With a new text colour alone the two are equal; with a new font size they are not. A
    // field added to ComputedStyle counts as moving boxes until it is listed here.
    dom::ComputedStyle probe = after;
    probe.visibility = before.visibility;
    probe.borderTopStyle = before.borderTopStyle;
    probe.borderRightStyle = before.borderRightStyle;
    probe.borderBottomStyle = before.borderBottomStyle;
    probe.borderLeftStyle = before.borderLeftStyle;
    probe.borderTopColor = before.borderTopColor;
    probe.borderRightColor = before.borderRightColor;
    probe.borderBottomColor = before.borderBottomColor;
    probe.borderLeftColor = before.borderLeftColor;
    probe.backgroundColor = before.backgroundColor;
    probe.hasBackgroundColor = before.hasBackgroundColor;
    probe.textColor = before.textColor;
    probe.cursor = before.cursor;
    return probe == before;
}

void AddCandidates(const dom::NodeStyleContext& scope, const std::wstring& selector, std::int64_t priority,
                   std::map<std::int64_t, ObjectLocalPtr<cssom::CssStyleRule>>& candidates)
{
    const auto found = scope.selectorMap.find(selector);
    if (found == scope.selectorMap.end()) {
        return;
    }
    for (const ObjectLocalPtr<cssom::CssStyleRule>& rule : found->second) {
        // The map sorts by this key, which gives Match its order of application. A class named
        // twice on an element finds the same rules again and overwrites the same keys, so they are
        // not doubled.
        candidates[priority + rule->GetOrder()] = rule;
    }
}

}  // namespace

StyleComputer::StyleComputer(Renderer& renderer, const ObjectLocalPtr<RenderingContext>& context,
                             const Renderer::PassContext& pass, const Renderer::ChildContext& child)
    : renderer_(renderer), context_(context), pass_(pass), child_(child)
{
}

void StyleComputer::Compute(const ObjectLocalPtr<dom::Node>& node)
{
    // A node without a parent reads its inherited values from this default state, so the code
    // below needs no null checks.
    static const NodeRenderState kNoParent;
    const ObjectLocalPtr<dom::Node> parent = node->GetParentNode();
    hasParent_ = static_cast<bool>(parent);
    // A plain pointer, good for this call; the parent's style must be up to date by now.
    parent_ = hasParent_ ? &parent->GetRenderState() : &kNoParent;
    state_ = &node->GetRenderState();
    switch (node->GetNodeType()) {
    case dom::NodeType::Element:
        ComputeElement(static_cast<dom::Element&>(*node));
        break;
    case dom::NodeType::Text:
        // A text without a parent has nothing to copy from and keeps the record it has.
        if (hasParent_) {
            ComputeText();
        }
        break;
    default:
        break;
    }
}

// What an element showed before its restyle, to tell what the restyle changed.
struct StyleComputer::Shown {
    // Held by a counted pointer, so the old record can still be compared after the element has let
    // go of it.
    std::shared_ptr<const dom::ComputedStyle> style;
    ObjectLocalPtr<cssom::CssStyleDeclaration> matched;
    std::vector<CssPropertyName> inlineChanges;
    // Copied as a value, since ComputeBoxShadow clears and sets the flag anew.
    bool boxShadow;
};

void StyleComputer::ComputeElement(dom::Element& element)
{
    // The host itself is still matched in child_.styleScope, the scope around it, not in the one
    // opened here.
    if (element.GetShadowRootMode() == dom::Element::ClosedShadowRoot) {
        UpdateShadowScope(element);
    }
    // After new sheets every node is restyled and laid out anyway.
    if (pass_.sheetsChanged) {
        // The result is dropped: the call is there for its effect on the element's record of
        // inline changes.
        element.TakeInlineStyleChanges();
        ConvertElement(element);
        return;
    }
    // Must be taken before ConvertElement, which replaces the record, the matched declaration and
    // the shadow flag.
    const Shown before{state_->style, element.GetComputedStyle(), element.TakeInlineStyleChanges(),
                       state_->Has(NodeState::HasBoxShadow)};
    ConvertElement(element);
    // Comparing pointers is enough here: should two records with the same content be distinct,
    // MarkChildren compares their fields and marks nothing.
    if (before.style != state_->style) {
        MarkChildren(element, *before.style);
    }
    if (OnlyRepaints(element, before)) {
        // Nothing that sizes or places a box changed: the element is repainted where it is, and neither
        // it nor what lies below is measured or laid out again for it.
        state_->Clear(NodeState::StyleDirty);
        // A copy, so paintedRect itself stays whole. A box from -50 to 200 asks for a repaint of 0
        // to 200 only.
        Rect shown = state_->paintedRect;
        shown.Intersect(Rect(0, 0, pass_.viewportWidth, pass_.viewportHeight));
        element.InvalidateRect(shown);
    }
}

void StyleComputer::ConvertElement(dom::Element& element)
{
    const dom::NodeStyleContext::MatchEntry entry = Match(element);
    // Comes before the conversion, because ConvertValues reads the values through the element.
    element.SetComputedStyle(entry.declaration);
    // Match sets these flags for a candidate rule even when it does not apply at the moment. An
    // element with an idle hover rule is thus known to need a restyle when the pointer enters it.
    entry.usesHover ? state_->Set(NodeState::StyleUsesHover) : state_->Clear(NodeState::StyleUsesHover);
    entry.usesActive ? state_->Set(NodeState::StyleUsesActive) : state_->Clear(NodeState::StyleUsesActive);
    // Inline values belong to this element alone and are not part of the key used below, so its
    // record is converted on each restyle and then interned.
    if (element.HasInlineStyle()) {
        state_->style = renderer_.GetComputedStyleCache().Intern(ConvertValues(element));
    } else {
        // The key has to cover whatever ConvertValues depends on: the declaration, the parent's
        // record and, through Cursor, whether the element is an input. A new dependency there
        // needs a place in the key, or elements would share a wrong record.
        const bool input = element.GetNodeName() == L"input";
        state_->style = renderer_.GetComputedStyleCache().Share(
            input ? ComputedStyleCache::Kind::Input : ComputedStyleCache::Kind::Element, entry.declaration,
            parent_->style, [this, &element] { return ConvertValues(element); });
    }
    // Follows the new record, so it must come after the style is set.
    state_->Style().hasBackgroundColor ? state_->Set(NodeState::HasBackground)
                                       : state_->Clear(NodeState::HasBackground);
    // These two read from the element and store into its own data, not into the shared record, so
    // they run whether or not the record came from the cache.
    ComputeBackgroundImage(element);
    ComputeBoxShadow(element);
}

// Compares three sources, since none is enough alone. A larger font on the parent changes the
// record while the declaration stays the same; a background image or a box shadow shows in the
// declaration or the inline changes but has no field in the record.
bool StyleComputer::OnlyRepaints(const dom::Element& element, const Shown& before) const
{
    // A restyle that changes nothing keeps its marks: the measure pass may restyle an element twice in
    // a frame, and the second time must not take back what the first asked of the layout pass.
    const ObjectLocalPtr<cssom::CssStyleDeclaration> matched = element.GetComputedStyle();
    // Match hands out the same declaration object for the same signature, so an element that
    // matches as before has an equal pointer here.
    if (before.style == state_->style && before.matched == matched && before.inlineChanges.empty()) {
        return false;
    }
    // The layout pass places a box shadow anew; a first style is laid out anyway.
    return before.style != dom::ComputedStyle::Initial() && !before.boxShadow &&
           !state_->Has(NodeState::HasBoxShadow) &&
           std::all_of(before.inlineChanges.begin(), before.inlineChanges.end(), OnlyPaints) &&
           OnlyPaintingPropertiesDiffer(before.matched.Get(), matched.Get()) &&
           OnlyPaintingFieldsDiffer(*before.style, state_->Style());
}

void StyleComputer::MarkChildren(dom::Element& element, const dom::ComputedStyle& before)
{
    const dom::ComputedStyle& after = state_->Style();
    // Inherited text fields reach both kinds of children. The cursor concerns elements alone, as
    // texts do not copy it, while white space and text overflow concern texts alone, as elements
    // do not inherit them.
    const bool inherited = InheritedTextFields(before) != InheritedTextFields(after);
    const bool elements = inherited || before.cursor != after.cursor;
    const bool texts = inherited || before.whiteSpace != after.whiteSpace || before.textOverflow != after.textOverflow;
    if (!elements && !texts) {
        return;
    }
    // Marks direct children and goes no deeper: a child whose own record changes in its restyle
    // marks its children in turn.
    for (const ObjectLocalPtr<dom::Node>* child = &element.FirstChild(); *child; child = &(*child)->NextSibling()) {
        if ((*child)->GetNodeType() == dom::NodeType::Text ? texts : elements) {
            (*child)->GetRenderState().Set(NodeState::StyleDirty);
            // The list and the flag go with the child's mark, so that the measure pass can find
            // this child without forcing all the others.
            state_->ListMarkedChild(**child);
            state_->Set(NodeState::ChildStyleDirty);
        }
    }
}

void StyleComputer::ComputeText()
{
    const dom::ComputedStyle& parent = parent_->Style();
    // Keyed by the parent's record with no declaration, so texts whose parents share a record can
    // share theirs as well.
    state_->style =
        renderer_.GetComputedStyleCache().Share(ComputedStyleCache::Kind::Text, nullptr, parent_->style, [&parent] {
            // Fields not copied keep their initial values. A field added here must also be tested
            // for texts in MarkChildren, or a change in the parent would leave the text with the
            // old value.
            dom::ComputedStyle text;
            text.textColor = parent.textColor;
            text.fontFamily = parent.fontFamily;
            text.fontSize = parent.fontSize;
            text.lineHeight = parent.lineHeight;
            text.fontStyle = parent.fontStyle;
            text.fontWeight = parent.fontWeight;
            text.textAlign = parent.textAlign;
            text.whiteSpace = parent.whiteSpace;
            text.textOverflow = parent.textOverflow;
            return text;
        });
}

void StyleComputer::UpdateShadowScope(dom::Element& element)
{
    const ObjectLocalPtr<dom::NodeStyleContext>& own = state_->styleContext;
    // The scope is kept while its generation is current and no sheets changed in this pass;
    // otherwise it is opened again.
    if (own && own->generation == renderer_.GetStyleGeneration() && !pass_.sheetsChanged) {
        return;
    }
    // The outer scope may be null here, which OpenShadowScope allows.
    state_->styleContext = OpenShadowScope(renderer_, child_.styleScope.Get(), element);
}

dom::NodeStyleContext::MatchEntry StyleComputer::Match(const dom::Element& element) const
{
    const bool hovered = state_->Has(NodeState::Hovered);
    const bool active = state_->Has(NodeState::Focused);
    dom::NodeStyleContext::MatchEntry entry;
    // Without a scope the entry has a null declaration and neither flag, and nothing is cached.
    if (!child_.styleScope) {
        return entry;
    }
    dom::NodeStyleContext& scope = *child_.styleScope;
    // Holds what the result depends on within one scope. A hovered, not active div with the id
    // main and the classes wide and big gives "div#main.wide big_10".
    const std::wstring signature = element.GetNodeName() + L"#" + element.GetId() + L"." + element.GetClassName() +
                                   L"_" + (hovered ? L"1" : L"0") + (active ? L"1" : L"0");
    if (const auto cached = scope.matchCache.find(signature); cached != scope.matchCache.end()) {
        return cached->second;
    }

    // Sorted by priority and order number, whatever the order in which the lookups below add to
    // it.
    std::map<std::int64_t, ObjectLocalPtr<cssom::CssStyleRule>> candidates;
    AddCandidates(scope, element.GetNodeName(), kTagPriority, candidates);
    for (const std::wstring& name : element.GetClass()) {
        AddCandidates(scope, L"." + name, kClassPriority, candidates);
    }
    // An element without an id must not look up a bare "#".
    if (const std::wstring id = element.GetId(); !id.empty()) {
        AddCandidates(scope, L"#" + id, kIdPriority, candidates);
    }

    // Made even when no rule matches, so an element in a scope gets an empty declaration, not a
    // null one.
    entry.declaration.Reset(new cssom::CssStyleDeclaration);
    // Runs from the lowest rank to the highest and lets later values overwrite earlier ones. If a
    // tag rule, a class rule and an id rule all set the colour, the id's colour stays, while a
    // padding set by the tag rule alone is kept.
    for (const auto& [priority, rule] : candidates) {
        // Tested before the pseudo classes, so a rule for a pseudo element does not mark the
        // element as using hover or active.
        if (rule->GetPseudoElement() != cssom::CssPseudoElement::None) {
            continue;
        }
        if (rule->GetPseudoClass() == cssom::CssPseudoClass::Hover) {
            // Set before the test of the state, since the flag is needed most while the rule does
            // not apply.
            entry.usesHover = true;
            if (!hovered) {
                continue;
            }
        } else if (rule->GetPseudoClass() == cssom::CssPseudoClass::Active) {
            entry.usesActive = true;
            if (!active) {
                continue;
            }
        }
        for (const auto& [name, value] : rule->GetStyle()->GetProperties()) {
            entry.declaration->SetProperty(name, value);
        }
    }
    // The declaration is shared from here on by the elements of this signature, so it must not be
    // changed once it is cached.
    scope.matchCache.emplace(signature, entry);
    return entry;
}

// Must depend on nothing but the element's values, its being an input and the parent's record,
// because the result may be shared. Unset properties get a fixed default, or the parent's value
// where they are inherited.
dom::ComputedStyle StyleComputer::ConvertValues(const dom::Element& element) const
{
    const auto value = [&element](CssPropertyName name) { return element.GetStyle(name); };
    dom::ComputedStyle s;
    const dom::ComputedStyle& parent = parent_->Style();

    // An element that sets no display is a flex container, where CSS itself would start from
    // inline.
    s.display = KeywordOr(value(CssPropertyName::Display), static_cast<std::int32_t>(cssom::Display::Flex));
    s.visibility = KeywordOr(value(CssPropertyName::Visibility), 0);
    s.position = KeywordOr(value(CssPropertyName::Position), static_cast<std::int32_t>(cssom::Position::Static));
    s.zIndex = NumberOr(value(CssPropertyName::ZIndex), 0);
    // Lengths that are not set count as 0, here and for the padding, the border widths and the
    // radii.
    s.marginTop = LengthNumber(value(CssPropertyName::MarginTop));
    s.marginRight = LengthNumber(value(CssPropertyName::MarginRight));
    s.marginBottom = LengthNumber(value(CssPropertyName::MarginBottom));
    s.marginLeft = LengthNumber(value(CssPropertyName::MarginLeft));
    s.paddingTop = LengthNumber(value(CssPropertyName::PaddingTop));
    s.paddingRight = LengthNumber(value(CssPropertyName::PaddingRight));
    s.paddingBottom = LengthNumber(value(CssPropertyName::PaddingBottom));
    s.paddingLeft = LengthNumber(value(CssPropertyName::PaddingLeft));
    s.borderTopWidth = LengthNumber(value(CssPropertyName::BorderTopWidth));
    s.borderRightWidth = LengthNumber(value(CssPropertyName::BorderRightWidth));
    s.borderBottomWidth = LengthNumber(value(CssPropertyName::BorderBottomWidth));
    s.borderLeftWidth = LengthNumber(value(CssPropertyName::BorderLeftWidth));
    s.borderTopLeftRadius = LengthNumber(value(CssPropertyName::BorderTopLeftRadius));
    s.borderTopRightRadius = LengthNumber(value(CssPropertyName::BorderTopRightRadius));
    s.borderBottomRightRadius = LengthNumber(value(CssPropertyName::BorderBottomRightRadius));
    s.borderBottomLeftRadius = LengthNumber(value(CssPropertyName::BorderBottomLeftRadius));
    s.borderTopColor = value(CssPropertyName::BorderTopColor).GetColor();
    s.borderRightColor = value(CssPropertyName::BorderRightColor).GetColor();
    s.borderBottomColor = value(CssPropertyName::BorderBottomColor).GetColor();
    s.borderLeftColor = value(CssPropertyName::BorderLeftColor).GetColor();
    // The default is solid, unlike the none of CSS, so a border does not need a style of its own.
    const auto solid = static_cast<std::int32_t>(cssom::BorderStyle::Solid);
    s.borderTopStyle = KeywordOr(value(CssPropertyName::BorderTopStyle), solid);
    s.borderRightStyle = KeywordOr(value(CssPropertyName::BorderRightStyle), solid);
    s.borderBottomStyle = KeywordOr(value(CssPropertyName::BorderBottomStyle), solid);
    s.borderLeftStyle = KeywordOr(value(CssPropertyName::BorderLeftStyle), solid);

    const Variant background = value(CssPropertyName::BackgroundColor);
    s.backgroundColor = background.GetColor();
    // Tells a background that was set from whatever GetColor gives for a value that is no colour.
    s.hasBackgroundColor = background.IsColor();

    const Variant color = value(CssPropertyName::Color);
    s.textColor = color.IsColor() ? color.GetColor() : parent.textColor;
    const Variant family = value(CssPropertyName::FontFamily);
    s.fontFamily = family.IsString() ? family.GetString() : parent.fontFamily;
    const Variant size = value(CssPropertyName::FontSize);
    // With a parent at 16, a size of 20px gives 20 and an unset one gives 16. Line height works
    // the same way: what is not a length takes the parent's.
    s.fontSize = size.IsCssLength() ? size.GetCssLength().value : parent.fontSize;
    const Variant lineHeight = value(CssPropertyName::LineHeight);
    s.lineHeight = lineHeight.IsCssLength() ? lineHeight.GetCssLength().value : parent.lineHeight;
    s.fontStyle = KeywordOr(value(CssPropertyName::FontStyle), parent.fontStyle);
    s.fontWeight = KeywordOr(value(CssPropertyName::FontWeight), parent.fontWeight);
    s.textAlign = KeywordOr(value(CssPropertyName::TextAlign), parent.textAlign);

    s.flexDirection = KeywordOr(value(CssPropertyName::FlexDirection), 0);
    s.flexWrap = KeywordOr(value(CssPropertyName::FlexWrap), 0);
    s.justifyContent = KeywordOr(value(CssPropertyName::JustifyContent), 0);
    s.alignItems = KeywordOr(value(CssPropertyName::AlignItems), static_cast<std::int32_t>(cssom::AlignItems::Stretch));
    s.alignContent =
        KeywordOr(value(CssPropertyName::AlignContent), static_cast<std::int32_t>(cssom::AlignContent::Stretch));
    s.flexGrow = NumberOr(value(CssPropertyName::FlexGrow), 0);
    // As in CSS, items shrink by default but do not grow.
    s.flexShrink = NumberOr(value(CssPropertyName::FlexShrink), 1);
    s.whiteSpace = KeywordOr(value(CssPropertyName::WhiteSpace), 0);
    s.textOverflow = KeywordOr(value(CssPropertyName::TextOverflow), 0);
    s.cursor = Cursor(element);
    return s;
}

// Works from the element's value on each restyle. No value, a text that cannot be used and a
// failure all end the same way, without an image and with the flag cleared.
void StyleComputer::ComputeBackgroundImage(const dom::Element& element)
{
    ObjectLocalPtr<dom::NodeBackgroundImage> made;
    const Variant image = element.GetStyle(CssPropertyName::BackgroundImage);
    const std::wstring text = image.IsString() ? image.GetString() : std::wstring();
    if (!text.empty()) {
        try {
            made = MakeBackgroundImage(element, text);
        } catch (const Exception& failure) {
            TESSEL_RENDERER_ERROR(kComputeNodeStyleFunction) << failure.GetMessageAsString();
        }
    }
    // Tested before the move below, which leaves made empty.
    made ? state_->Set(NodeState::HasBackgroundImage) : state_->Clear(NodeState::HasBackgroundImage);
    // The rare data is not created just to store nothing, but where it exists it is overwritten,
    // so an earlier image does not stay behind.
    if (made || state_->rare) {
        state_->MutableRare().backgroundImage = std::move(made);
    }
}

ObjectLocalPtr<dom::NodeBackgroundImage> StyleComputer::MakeBackgroundImage(const dom::Element& element,
                                                                           const std::wstring& value) const
{
    ObjectLocalPtr<dom::NodeBackgroundImage> image(new dom::NodeBackgroundImage);
    if (value.starts_with(kLinearPrefix)) {
        image->kind = dom::NodeBackgroundImage::Linear;
        // Arguments that do not parse give null, which the caller treats as no image.
        return image->ParseLinearGradient(Arguments(value, kLinearPrefix)) ? image : nullptr;
    }
    if (value.starts_with(kRadialPrefix)) {
        image->kind = dom::NodeBackgroundImage::Radial;
        return image->ParseRadialGradient(Arguments(value, kRadialPrefix)) ? image : nullptr;
    }
    // The rendering context is needed for pictures alone, so gradients work without one. The
    // address lies between the prefix and the last character: of the 10 characters of "url(a.png)"
    // the 5 after the prefix, "a.png".
    if (!value.starts_with(kUrlPrefix) || !context_) {
        return nullptr;
    }
    // A picture that cannot be loaded comes back 0 by 0 and shows nothing.
    ObjectLocalPtr<Image> picture = context_->LoadImage(value.substr(4, value.size() - 5));
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) {
        return nullptr;
    }
    const auto style = [&element](CssPropertyName name) { return element.GetStyle(name); };
    // The fallback for both axes when the style gives no position keyword; the offsets are stored
    // in either case.
    const auto noKeyword = static_cast<std::int32_t>(cssom::BackgroundPositionX::Length);
    image->kind = dom::NodeBackgroundImage::Picture;
    image->positionXKeyword = KeywordOr(style(CssPropertyName::BackgroundPositionX), noKeyword);
    image->positionYKeyword = KeywordOr(style(CssPropertyName::BackgroundPositionY), noKeyword);
    image->positionX = style(CssPropertyName::BackgroundOffsetX).GetCssLength();
    image->positionY = style(CssPropertyName::BackgroundOffsetY).GetCssLength();
    const Variant size = style(CssPropertyName::BackgroundSize);
    if (size.IsCssEnum()) {
        image->sizeKeyword = size.GetCssEnum().value;
        image->sizeWidth = style(CssPropertyName::BackgroundWidth).GetCssLength();
        image->sizeHeight = style(CssPropertyName::BackgroundHeight).GetCssLength();
    } else {
        // Without a size keyword the picture keeps its own size: one of 64 by 32 gets the lengths
        // 64 and 32 in pixels.
        image->sizeKeyword = static_cast<std::int32_t>(cssom::BackgroundSize::Lengths);
        image->sizeWidth = cssom::Length(static_cast<float>(picture->GetWidth()), cssom::Unit::Pixels);
        image->sizeHeight = cssom::Length(static_cast<float>(picture->GetHeight()), cssom::Unit::Pixels);
    }
    image->repeat = KeywordOr(style(CssPropertyName::BackgroundRepeat), 0);
    image->attachment = KeywordOr(style(CssPropertyName::BackgroundAttachment), 0);
    // Moved last, because the size above is read from the picture.
    image->picture = std::move(picture);
    return image;
}

void StyleComputer::ComputeBoxShadow(const dom::Element& element)
{
    // Cleared first, so the early return below leaves an element without a shadow unmarked.
    state_->Clear(NodeState::HasBoxShadow);
    const Variant offsetX = element.GetStyle(CssPropertyName::BoxShadowOffsetX);
    // The horizontal offset decides whether there is a shadow at all; the other shadow properties
    // have no effect without it.
    if (!offsetX.IsCssLength()) {
        // Drops the shadow of an earlier style but does not create the rare data for it.
        if (state_->rare) {
            state_->rare->boxShadow.Reset();
        }
        return;
    }
    ObjectLocalPtr<dom::NodeBoxShadow> shadow(new dom::NodeBoxShadow);
    shadow->offsetX = offsetX.GetCssLength();
    shadow->offsetY = element.GetStyle(CssPropertyName::BoxShadowOffsetY).GetCssLength();
    shadow->blur = element.GetStyle(CssPropertyName::BoxShadowBlur).GetCssLength();
    shadow->spread = element.GetStyle(CssPropertyName::BoxShadowSpread).GetCssLength();
    shadow->color = element.GetStyle(CssPropertyName::BoxShadowColor).GetColor();
    state_->MutableRare().boxShadow = std::move(shadow);
    // OnlyRepaints looks at this flag before and after the restyle, so a shadow that appears and
    // one that goes away both lead to a layout.
    state_->Set(NodeState::HasBoxShadow);
}

std::int32_t StyleComputer::Cursor(const dom::Element& element) const
{
    const auto text = static_cast<std::int32_t>(cssom::Cursor::Text);
    const bool input = element.GetNodeName() == L"input";
    // Without a parent there is nothing to inherit, and 0 is used.
    const std::int32_t inherited = hasParent_ ? parent_->Style().cursor : 0;
    const Variant cursor = element.GetStyle(CssPropertyName::Cursor);
    // An unset cursor is inherited, except on an input, which shows the text cursor. Under a
    // parent with another cursor a div thus takes the parent's and an input does not.
    if (cursor.IsNull()) {
        return input ? text : inherited;
    }
    // An explicit auto does not inherit: it gives 0, or the text cursor on an input.
    if (cursor.IsAuto()) {
        return input ? text : 0;
    }
    // An explicit inherit takes the parent's cursor even on an input.
    if (cursor.IsInherit()) {
        return inherited;
    }
    return KeywordOr(cursor, 0);
}

}  // namespace norvane::tessel::detail
