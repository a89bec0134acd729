#include "tesselcore/dom/CssParseContext.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/CssStyleRule.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/detail/TextPosition.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <memory>
#include <string>
#include <utility>

namespace norvane::tessel {

namespace {

using cssom::CssCustomVariables;
using cssom::CssStyleDeclaration;
using cssom::CssStyleRule;
using cssom::CssStyleSheet;

// Appends a space unless the buffer is empty or already ends with one, so runs of blanks become one.
void AppendSpace(std::wstring& buffer)
{
    if (!buffer.empty() && buffer.back() != L' ') {
        buffer.push_back(L' ');
    }
}

void RemoveTrailingSpace(std::wstring& buffer)
{
    if (!buffer.empty() && buffer.back() == L' ') {
        buffer.pop_back();
    }
}

// Whether what stands before a "var(" keyword at keywordStart lets it begin a reference: nothing, a
// blank, a parenthesis or a comma.
bool StartsReference(const std::wstring& text, std::size_t keywordStart)
{
    if (keywordStart == 0) {
        return true;
    }
    const wchar_t before = text[keywordStart - 1];
    return before == L' ' || before == L'(' || before == L')' || before == L',';
}

// Reads one style sheet text, one character at a time, into a sheet of style rules; the first fault
// ends the parse with a ParseError. Selectors lose their blanks, names and values keep single ones,
// comments count only where they begin a selector, a name or a value, and var() references are
// replaced by the custom properties as the value is read. What the text declares reaches the caller's
// context only once the whole text has parsed.
class CssParser {
public:
    CssParser(const ResourceLoader& loader, cssom::CssParseContext& context, const std::wstring& source)
        : loader_(loader), context_(context), source_(source)
    {
        staged_.substitutedUnits = context.substitutedUnits;
    }

    ObjectLocalPtr<CssStyleSheet> Parse(const std::wstring& text)
    {
        sheet_->SetHref(source_);
        for (const wchar_t character : text) {
            Read(character);
            position_.Advance(character);
        }
        for (auto& [name, value] : staged_.customVariables) {
            context_.customVariables.insert_or_assign(name, std::move(value));
        }
        context_.substitutedUnits = staged_.substitutedUnits;
        return sheet_;
    }

private:
    enum class State { InSelector, InPropertyName, InPropertyValue, InVarName, InCssComment };

    void Read(wchar_t character)
    {
        if (state_ == State::InCssComment) {
            ReadComment(character);
            return;
        }
        switch (character) {
        case L'{':
            OpenBlock(character);
            break;
        case L'}':
            CloseBlock(character);
            break;
        case L':':
            ReadColon(character);
            break;
        case L';':
            EndDeclaration(character);
            break;
        case L'(':
            ReadOpeningParenthesis(character);
            break;
        case L')':
            ReadClosingParenthesis(character);
            break;
        case L'*':
            ReadStar(character);
            break;
        case L' ':
        case L'\t':
            ReadBlank();
            break;
        case L'\n':
        case L'\r':
            break;
        default:
            Append(character);
            break;
        }
    }

    [[noreturn]] void Fail(wchar_t character, const wchar_t* detail = nullptr) const
    {
        ResourceLoader::ThrowParseError(source_, character, position_.line, position_.column, detail);
    }

    // Any character that is text in the current state.
    void Append(wchar_t character)
    {
        switch (state_) {
        case State::InSelector:
            selector_.push_back(character);
            break;
        case State::InPropertyName:
            name_.push_back(character);
            break;
        case State::InPropertyValue:
            value_.push_back(character);
            lookBack_.push_back(character);
            break;
        case State::InVarName:
            varName_.push_back(character);
            lookBack_.push_back(character);
            break;
        case State::InCssComment:
            comment_.push_back(character);
            break;
        }
    }

    void ReadComment(wchar_t character)
    {
        if (character == L'/' && comment_.ends_with(L'*')) {
            state_ = commentReturn_;
        } else {
            comment_.push_back(character);
        }
    }

    void OpenBlock(wchar_t character)
    {
        if (state_ != State::InSelector) {
            Fail(character);
        }
        if (selector_.empty()) {
            Fail(character, L"empty selector");
        }
        ObjectLocalPtr<CssStyleRule> rule(new CssStyleRule);
        rule->SetSelectorText(selector_);
        sheet_->AppendRule(rule);
        declaration_ = rule->GetStyle();
        name_.clear();
        state_ = State::InPropertyName;
    }

    void CloseBlock(wchar_t character)
    {
        if (state_ != State::InPropertyName || !name_.empty()) {
            Fail(character);
        }
        selector_.clear();
        state_ = State::InSelector;
    }

    void ReadColon(wchar_t character)
    {
        switch (state_) {
        case State::InSelector:
            selector_.push_back(character);
            break;
        case State::InPropertyName:
            if (name_.empty()) {
                Fail(character, L"empty property name");
            }
            value_.clear();
            varName_.clear();
            lookBack_.clear();
            whole_.reset();
            state_ = State::InPropertyValue;
            break;
        default:
            Fail(character);
        }
    }

    void EndDeclaration(wchar_t character)
    {
        if (state_ != State::InPropertyValue) {
            Fail(character);
        }
        if (value_.empty()) {
            Fail(character, L"empty property value");
        }
        RemoveTrailingSpace(value_);
        loader_.SetCssDeclaration(declaration_, name_, TakeValue(), source_, staged_);
        name_.clear();
        state_ = State::InPropertyName;
    }

    void ReadOpeningParenthesis(wchar_t character)
    {
        if (state_ == State::InVarName) {
            return;
        }
        Append(character);
        if (state_ == State::InPropertyValue) {
            StartReference();
        }
    }

    void ReadClosingParenthesis(wchar_t character)
    {
        if (state_ != State::InVarName) {
            Append(character);
            return;
        }
        lookBack_.push_back(character);
        if (!varName_.empty()) {
            RemoveTrailingSpace(varName_);
            if (const CssCustomVariables::Value* variable = FindVariable(varName_)) {
                Substitute(*variable, character);
            }
        }
        state_ = State::InPropertyValue;
    }

    // This text's own declarations hide those of the context.
    const CssCustomVariables::Value* FindVariable(const std::wstring& name) const
    {
        const CssCustomVariables::Value* own = staged_.FindCustomVariable(name);
        return own != nullptr ? own : context_.FindCustomVariable(name);
    }

    void Substitute(const CssCustomVariables::Value& variable, wchar_t character)
    {
        if (value_.size() + variable->size() > ResourceLoader::kMaxCssValueLength ||
            staged_.substitutedUnits + variable->size() > ResourceLoader::kMaxCssSubstitutedUnits) {
            Fail(character, L"property value too long");
        }
        if (value_.empty()) {
            whole_ = variable;
        }
        value_ += *variable;
        staged_.substitutedUnits += variable->size();
    }

    // The ended value as a text of its own; or, for a custom property whose value is one whole
    // reference, the text it names, which then is shared and counts as copied no more.
    CssCustomVariables::Value TakeValue()
    {
        if (whole_ && CssCustomVariables::IsCustomName(name_) && value_ == *whole_) {
            staged_.substitutedUnits -= whole_->size();
            return std::move(whole_);
        }
        return std::make_shared<const std::wstring>(std::move(value_));
    }

    // After "(" in a value: "var(" or "var (" as written, standing at the start or after a blank, a
    // parenthesis or a comma, begins a reference; anywhere else the "(" is text.
    void StartReference()
    {
        std::size_t keyword = 0;
        if (lookBack_.ends_with(L"var(")) {
            keyword = 4;
        } else if (lookBack_.ends_with(L"var (")) {
            keyword = 5;
        }
        if (keyword == 0 || !StartsReference(lookBack_, lookBack_.size() - keyword)) {
            return;
        }
        if (value_.size() >= keyword) {
            value_.resize(value_.size() - keyword);
        }
        varName_.clear();
        state_ = State::InVarName;
    }

    void ReadStar(wchar_t character)
    {
        Append(character);
        std::wstring* buffer = nullptr;
        switch (state_) {
        case State::InSelector:
            buffer = &selector_;
            break;
        case State::InPropertyName:
            buffer = &name_;
            break;
        case State::InPropertyValue:
            buffer = &value_;
            break;
        default:
            return;
        }
        if (*buffer == L"/*") {
            buffer->clear();
            if (state_ == State::InPropertyValue) {
                lookBack_.clear();
            }
            comment_.clear();
            commentReturn_ = state_;
            state_ = State::InCssComment;
        }
    }

    void ReadBlank()
    {
        switch (state_) {
        case State::InPropertyName:
            AppendSpace(name_);
            break;
        case State::InPropertyValue:
            AppendSpace(value_);
            AppendSpace(lookBack_);
            break;
        case State::InVarName:
            AppendSpace(varName_);
            AppendSpace(lookBack_);
            break;
        default:
            break;
        }
    }

    const ResourceLoader& loader_;
    cssom::CssParseContext& context_;
    // What the text declares and what its references copied, beside the caller's context.
    cssom::CssParseContext staged_;
    const std::wstring& source_;
    ObjectLocalPtr<CssStyleSheet> sheet_{new CssStyleSheet};
    ObjectLocalPtr<CssStyleDeclaration> declaration_;
    State state_ = State::InSelector;
    State commentReturn_ = State::InSelector;
    dom::detail::TextPosition position_;
    std::wstring selector_;
    std::wstring name_;
    std::wstring value_;
    std::wstring varName_;
    std::wstring comment_;
    // The value as written, references not yet replaced; it only serves to recognise "var(".
    std::wstring lookBack_;
    // The variable whose text was put into an empty value last.
    CssCustomVariables::Value whole_;
};

}  // namespace

ObjectLocalPtr<cssom::CssStyleSheet> ResourceLoader::ParseCss(const std::wstring& text, cssom::CssParseContext& context,
                                                              const std::wstring& source) const
{
    return CssParser(*this, context, source).Parse(text);
}

void ResourceLoader::ThrowParseError(const std::wstring& source, wchar_t character, std::int32_t line,
                                     std::int32_t column, const wchar_t* detail)
{
    std::wstring message = L"ParseError: Unexpected '";
    message.push_back(character);
    message += L"' in " + source + L" on line " + std::to_wstring(line) + L" column " + std::to_wstring(column);
    if (detail != nullptr) {
        message += L", ";
        message += detail;
    }
    message += L".";
    throw Exception(message);
}

}  // namespace norvane::tessel
