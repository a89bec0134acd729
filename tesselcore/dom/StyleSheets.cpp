/*
 * Implements style sheets and the lists that hold them and their rules. A CssStyleSheet owns one
 * CssRuleList and edits its vector directly, so the rule list itself offers only reading here.
 * Both lists look up items through At, which answers a bad index with null.
 */
#include "tesselcore/dom/CssRule.h"
#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/StyleSheet.h"
#include "tesselcore/dom/StyleSheetList.h"

#include <vector>

namespace norvane::tessel::cssom {

namespace {

template <typename T>
ObjectLocalPtr<T> At(const std::vector<ObjectLocalPtr<T>>& items, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        return ObjectLocalPtr<T>();
    }
    return items[static_cast<std::size_t>(index)];
}

}  // namespace

struct CssRuleList::Impl {
    std::vector<ObjectLocalPtr<CssRule>> rules;
};

CssRuleList::CssRuleList()
    : impl_(new Impl)
{
}

// The destructors in this file are defined after their Impl structs, since unique_ptr needs the
// complete type to delete it.
CssRuleList::~CssRuleList() = default;

std::int32_t CssRuleList::GetLength() const
{
    return static_cast<std::int32_t>(impl_->rules.size());
}

ObjectLocalPtr<CssRule> CssRuleList::operator[](int index) const
{
    return At(impl_->rules, index);
}

struct StyleSheet::Impl {
    std::wstring href;
};

StyleSheet::StyleSheet()
    : impl_(new Impl)
{
}

StyleSheet::~StyleSheet() = default;

std::wstring StyleSheet::GetHref() const
{
    return impl_->href;
}

void StyleSheet::SetHref(std::wstring href)
{
    impl_->href = std::move(href);
}

struct CssStyleSheet::Impl {
    // Each sheet starts with an empty list of its own, so the methods below use it without a null
    // check.
    ObjectLocalPtr<CssRuleList> rules{new CssRuleList};
};

CssStyleSheet::CssStyleSheet()
    : impl_(new Impl)
{
}

CssStyleSheet::~CssStyleSheet() = default;

ObjectLocalPtr<CssRuleList> CssStyleSheet::GetCssRules() const
{
    return impl_->rules;
}

int CssStyleSheet::AppendRule(ObjectLocalPtr<CssRule> rule)
{
    return InsertRule(std::move(rule), -1);
}

// Puts the rule before the one at index and returns where it landed; a negative index or one past
// the end appends. With three rules, index 1 returns 1 and shifts the old second and third back,
// while -1 or 7 returns 3. The rule must not be null.
int CssStyleSheet::InsertRule(ObjectLocalPtr<CssRule> rule, int index)
{
    // The parent is set first, because the moves below give the pointer away.
    rule->SetParentStyleSheet(GetObjectLocalPtr().Cast<StyleSheet>());
    std::vector<ObjectLocalPtr<CssRule>>& rules = impl_->rules->impl_->rules;
    if (index < 0 || static_cast<std::size_t>(index) >= rules.size()) {
        rules.push_back(std::move(rule));
        return static_cast<int>(rules.size()) - 1;
    }
    rules.insert(rules.begin() + index, std::move(rule));
    return index;
}

void CssStyleSheet::DeleteRule(int index)
{
    std::vector<ObjectLocalPtr<CssRule>>& rules = impl_->rules->impl_->rules;
    // An index out of range deletes nothing; otherwise later rules move down by one, so indexes
    // kept by callers shift.
    if (index >= 0 && static_cast<std::size_t>(index) < rules.size()) {
        rules.erase(rules.begin() + index);
    }
}

struct StyleSheetList::Impl {
    std::vector<ObjectLocalPtr<StyleSheet>> sheets;
};

StyleSheetList::StyleSheetList()
    : impl_(new Impl)
{
}

StyleSheetList::~StyleSheetList() = default;

std::int32_t StyleSheetList::GetLength() const
{
    return static_cast<std::int32_t>(impl_->sheets.size());
}

ObjectLocalPtr<StyleSheet> StyleSheetList::operator[](int index) const
{
    return At(impl_->sheets, index);
}

void StyleSheetList::Append(ObjectLocalPtr<StyleSheet> sheet)
{
    // Sheets keep the order of appending, and one appended twice is listed twice.
    impl_->sheets.push_back(std::move(sheet));
}

}  // namespace norvane::tessel::cssom
