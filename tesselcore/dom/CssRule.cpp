/*
 * Links a rule to its style sheet through a weak pointer, so a rule that outlives its sheet
 * neither keeps it alive nor dangles.
 */
#include "tesselcore/dom/CssRule.h"

#include "tesselcore/dom/StyleSheet.h"

namespace norvane::tessel::cssom {

struct CssRule::Impl {
    ObjectLocalWeakPtr<StyleSheet> parentStyleSheet;
};

CssRule::CssRule()
    : impl_(new Impl)
{
}

CssRule::~CssRule() = default;

ObjectLocalPtr<StyleSheet> CssRule::GetParentStyleSheet() const
{
    return impl_->parentStyleSheet.Lock();
}

void CssRule::SetParentStyleSheet(const ObjectLocalPtr<StyleSheet>& sheet)
{
    impl_->parentStyleSheet = sheet;
}

}  // namespace norvane::tessel::cssom
