#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/HtmlCanvasElement.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/HtmlDivElement.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/dom/HtmlHtmlElement.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/dom/HtmlLinkElement.h"
#include "tesselcore/dom/HtmlScriptElement.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/dom/detail/CustomTagNesting.h"
#include "tesselcore/dom/detail/TextPosition.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ObjectFactory.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <climits>
#include <cwchar>

namespace norvane::tessel {

namespace {

using dom::Element;
using ElementStack = std::vector<ObjectLocalPtr<Element>>;

// The deepest a page's elements nest inside its html element and its body or head; the passes over a
// tree recurse once per level.
constexpr std::size_t kMaxNesting = 512;
constexpr std::size_t kRootLevels = 2;

// The C library's reading of a decimal integer, clamped to the range of int; no digits give 0.
int ReadInt(const std::wstring& text)
{
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
}

// Reads one text of the framework's HTML dialect, one character at a time, straight into a new
// document; the first fault ends the parse with a ParseError at that character. All state lives in
// this object, so a factory called during the parse may parse a template of its own.
class HtmlParser {
public:
    HtmlParser(const ResourceLoader& loader, const std::wstring& source)
        : loader_(loader), source_(source), document_(new dom::HtmlDocument)
    {
        document_->SetUrl(source_);
    }

    ObjectLocalPtr<dom::HtmlDocument> Parse(const std::wstring& text)
    {
        for (const wchar_t character : text) {
            Read(character);
            position_.Advance(character);
        }
        EndInput();
        return document_;
    }

private:
    enum class State { InTagName, InAttributeName, InAttributeValue, InValueReference, InText, InTextReference, InComment };

    void Read(wchar_t character)
    {
        if (state_ == State::InComment) {
            ReadComment(character);
            return;
        }
        switch (character) {
        case L'<':
            ReadLess(character);
            break;
        case L'>':
            ReadGreater(character);
            break;
        case L' ':
        case L'\t':
            ReadBlank(character);
            break;
        case L'"':
            ReadQuote(character);
            break;
        case L'=':
            ReadEquals(character);
            break;
        case L'&':
            ReadAmpersand(character);
            break;
        case L';':
            ReadSemicolon(character);
            break;
        case L'\n':
        case L'\r':
            if (state_ != State::InText) {
                Fail(character);
            }
            break;
        default:
            Append(character);
            if (state_ == State::InTagName && tag_ == L"!--") {
                tag_.clear();
                comment_.clear();
                state_ = State::InComment;
            }
            break;
        }
    }

    [[noreturn]] void Fail(wchar_t character, const wchar_t* detail = nullptr) const
    {
        ResourceLoader::ThrowParseError(source_, character, position_.line, position_.column, detail);
    }

    // The buffer of the current state.
    std::wstring& Buffer()
    {
        switch (state_) {
        case State::InTagName:
            return tag_;
        case State::InAttributeName:
            return attributeName_;
        case State::InAttributeValue:
            return attributeValue_;
        case State::InValueReference:
            return valueReference_;
        case State::InTextReference:
            return textReference_;
        case State::InComment:
            return comment_;
        default:
            return text_;
        }
    }

    void Append(wchar_t character) { Buffer().push_back(character); }

    void ReadComment(wchar_t character)
    {
        if (character == L'>' && comment_.size() >= 2 && comment_.ends_with(L"--")) {
            text_.clear();
            state_ = State::InText;
            return;
        }
        comment_.push_back(character);
    }

    void ReadLess(wchar_t character)
    {
        if (state_ != State::InText) {
            Fail(character);
        }
        EndText();
        pendingCount_ = 0;
        tag_.clear();
        state_ = State::InTagName;
    }

    void ReadGreater(wchar_t character)
    {
        if (state_ == State::InTagName ||
            (state_ == State::InAttributeName && (attributeName_.empty() || attributeName_ == L"/"))) {
            CloseTag(character);
            return;
        }
        Fail(character);
    }

    void ReadBlank(wchar_t character)
    {
        switch (state_) {
        case State::InTagName:
            if (!tag_.empty()) {
                attributeName_.clear();
                state_ = State::InAttributeName;
            }
            break;
        case State::InAttributeName:
            attributeValue_.clear();
            if (!attributeName_.empty()) {
                state_ = State::InAttributeValue;
            }
            break;
        case State::InAttributeValue:
            if (!attributeValue_.empty()) {
                attributeValue_.push_back(L' ');
            }
            break;
        case State::InValueReference:
            break;
        case State::InText:
            if (!text_.empty() && text_.back() != L' ') {
                text_.push_back(L' ');
            }
            break;
        default:
            Fail(character);
        }
    }

    void ReadQuote(wchar_t character)
    {
        switch (state_) {
        case State::InTagName:
        case State::InAttributeName:
            Fail(character);
        case State::InAttributeValue:
            if (attributeValue_.empty()) {
                attributeValue_.push_back(character);
            } else {
                // The value without its first character, normally the opening quote.
                if (pendingCount_ == pending_.size()) {
                    pending_.emplace_back();
                }
                ParsedAttribute& attribute = pending_[pendingCount_++];
                attribute.name.assign(attributeName_);
                attribute.value.assign(attributeValue_, 1);
                attributeName_.clear();
                state_ = State::InAttributeName;
            }
            break;
        default:
            Append(character);
            break;
        }
    }

    void ReadEquals(wchar_t character)
    {
        switch (state_) {
        case State::InTagName:
            Fail(character);
        case State::InAttributeName:
            if (attributeName_.empty()) {
                Fail(character);
            }
            attributeValue_.clear();
            state_ = State::InAttributeValue;
            break;
        case State::InAttributeValue:
            if (!attributeValue_.empty()) {
                attributeValue_.push_back(character);
            }
            break;
        default:
            Append(character);
            break;
        }
    }

    void ReadAmpersand(wchar_t character)
    {
        if (state_ == State::InAttributeValue) {
            valueReference_.clear();
            state_ = State::InValueReference;
        } else if (state_ == State::InText) {
            textReference_.clear();
            state_ = State::InTextReference;
        } else {
            Fail(character);
        }
    }

    void ReadSemicolon(wchar_t character)
    {
        switch (state_) {
        case State::InValueReference:
            attributeValue_.push_back(ResourceLoader::DecodeEntity(valueReference_));
            state_ = State::InAttributeValue;
            break;
        case State::InTextReference:
            text_.push_back(ResourceLoader::DecodeEntity(textReference_));
            state_ = State::InText;
            break;
        case State::InText:
            text_.push_back(character);
            break;
        default:
            Fail(character);
        }
    }

    // A run of text ends at a tag: it becomes a text node of the innermost open element (an html and
    // body made for it when none is open).
    void EndText()
    {
        if (text_.empty()) {
            return;
        }
        if (stack_.empty()) {
            loader_.CreateElement(stack_, Pending(), L"html");
            loader_.CreateElement(stack_, Pending(), L"body");
            document_->SetDocumentElement(stack_.front());
        }
        brCount_ = 0;
        stack_.back()->AppendChild(ObjectLocalPtr<dom::Text>(new dom::Text(text_)));
        // Appended once: an unfinished tag at the end of the input must not append it again.
        text_.clear();
    }

    void CloseTag(wchar_t character)
    {
        if (tag_.empty() || tag_ == L"/") {
            Fail(character, L"empty tag name");
        }
        if (tag_.front() == L'/') {
            CloseElement(character, tag_.substr(1));
        } else {
            OpenElement(character);
        }
        attributeName_.clear();
        text_.clear();
        state_ = State::InText;
    }

    void CloseElement(wchar_t character, const std::wstring& name)
    {
        if (stack_.empty()) {
            Fail(character, (L"end tag '" + name + L"' has no open start tag").c_str());
        }
        if (stack_.back()->GetNodeName() != name) {
            Fail(character,
                 (L"end tag '" + name + L"' does not match start tag '" + stack_.back()->GetTagName() + L"'").c_str());
        }
        stack_.pop_back();
    }

    void OpenElement(wchar_t character)
    {
        const bool selfClosing = attributeName_ == L"/" || tag_.back() == L'/';
        if (tag_.back() == L'/') {
            tag_.pop_back();
        }
        try {
            if (stack_.empty()) {
                ImplyRoot();
            }
            if (tag_ == L"br") {
                if (++brCount_ > 1) {
                    stack_.back()->AppendChild(ObjectLocalPtr<dom::Text>(new dom::Text(L" ")));
                }
                return;
            }
            brCount_ = 0;
            if (stack_.size() >= kMaxNesting + kRootLevels) {
                throw Exception(L"element nesting too deep");
            }
            loader_.CreateElement(stack_, Pending(), tag_);
            if (stack_.size() == 1) {
                document_->SetDocumentElement(stack_.front());
            }
            if (selfClosing) {
                stack_.pop_back();
            }
        } catch (const Exception& failure) {
            Fail(character, failure.GetMessageAsCString());
        }
    }

    // The html element, and the body too unless the tag is the head or the body itself, with the
    // attributes of the first tag.
    void ImplyRoot()
    {
        if (tag_ == L"html") {
            return;
        }
        loader_.CreateElement(stack_, Pending(), L"html");
        if (tag_ != L"head" && tag_ != L"body") {
            loader_.CreateElement(stack_, Pending(), L"body");
        }
        document_->SetDocumentElement(stack_.front());
    }

    std::span<const ParsedAttribute> Pending() const { return {pending_.data(), pendingCount_}; }

    void EndInput()
    {
        if (!document_->GetDocumentElement()) {
            loader_.CreateElement(stack_, Pending(), L"html");
            loader_.CreateElement(stack_, Pending(), L"body");
            if (!text_.empty()) {
                stack_.back()->AppendChild(ObjectLocalPtr<dom::Text>(new dom::Text(text_)));
            }
            document_->SetDocumentElement(stack_.front());
        } else if (!stack_.empty() && !text_.empty()) {
            stack_.back()->AppendChild(ObjectLocalPtr<dom::Text>(new dom::Text(text_)));
        }
        document_->AppendChild(document_->GetDocumentElement());
    }

    const ResourceLoader& loader_;
    const std::wstring& source_;
    ObjectLocalPtr<dom::HtmlDocument> document_;
    State state_ = State::InText;
    dom::detail::TextPosition position_;
    std::wstring tag_;
    std::wstring attributeName_;
    std::wstring attributeValue_;
    std::wstring valueReference_;
    std::wstring text_;
    std::wstring textReference_;
    std::wstring comment_;
    // The attributes of the tag being read, in the order written: the first pendingCount_ entries. The
    // entries stay for the next tags, which reuse their strings.
    std::vector<ParsedAttribute> pending_;
    std::size_t pendingCount_ = 0;
    // The open elements, innermost last.
    ElementStack stack_;
    // Consecutive br tags since the last text.
    std::int32_t brCount_ = 0;
};

bool Innermost(const ElementStack& stack, const wchar_t* name)
{
    return !stack.empty() && stack.back()->GetNodeName() == name;
}

// Whether the second open element from the bottom is the body: the element goes inside the body.
bool InBody(const ElementStack& stack)
{
    return stack.size() >= 2 && dynamic_cast<const dom::HtmlBodyElement*>(stack[1].Get()) != nullptr;
}

template <typename T>
ObjectLocalPtr<Element> MakeElement()
{
    return ObjectLocalPtr<Element>(new T);
}

// A built-in tag: where it may stand, what is said when it stands elsewhere, and its class.
struct BuiltInTag {
    const wchar_t* name;
    bool (*allowed)(const ElementStack& stack);
    const wchar_t* refusal;
    // Said when the innermost open element is an input; null when the tag may stand there.
    const wchar_t* refusalInInput;
    ObjectLocalPtr<Element> (*make)();
};

const BuiltInTag kBuiltInTags[] = {
    {L"html", [](const ElementStack& stack) { return stack.empty(); }, L"<html> tag is not root tag", nullptr,
     MakeElement<dom::HtmlHtmlElement>},
    {L"head", [](const ElementStack& stack) { return Innermost(stack, L"html"); }, L"<head> tag is not child of HTML tag",
     nullptr, MakeElement<dom::HtmlHeadElement>},
    {L"link", [](const ElementStack& stack) { return Innermost(stack, L"head"); }, L"<link> tag is not child of HEAD tag",
     nullptr, MakeElement<dom::HtmlLinkElement>},
    {L"script", [](const ElementStack& stack) { return Innermost(stack, L"head"); },
     L"<script> tag is not child of <head> tag", nullptr, MakeElement<dom::HtmlScriptElement>},
    {L"body", [](const ElementStack& stack) { return Innermost(stack, L"html"); },
     L"<body> tag is not child of <html> tag", nullptr, MakeElement<dom::HtmlBodyElement>},
    {L"div", InBody, L"<div> tag is not descendant of <body> tag", L"<div> tag cannot appear as a descendant of <input> tag",
     MakeElement<dom::HtmlDivElement>},
    {L"input", InBody, L"<input> tag is not descendent child of <body> tag", nullptr, MakeElement<dom::HtmlInputElement>},
    {L"canvas", InBody, L"<canvas> tag is not descendant of <body> tag",
     L"<canvas> tag cannot appear as a descendant of <input> tag", MakeElement<dom::HtmlCanvasElement>},
};

// A built-in element of the tag where the stack allows it; empty for a tag that is not built in.
ObjectLocalPtr<Element> CreateBuiltInElement(const ElementStack& stack, const std::wstring& tag)
{
    for (const BuiltInTag& builtIn : kBuiltInTags) {
        if (tag != builtIn.name) {
            continue;
        }
        if (!builtIn.allowed(stack)) {
            throw Exception(builtIn.refusal);
        }
        if (builtIn.refusalInInput != nullptr && Innermost(stack, L"input")) {
            throw Exception(builtIn.refusalInInput);
        }
        return builtIn.make();
    }
    return ObjectLocalPtr<Element>();
}

// Adds the classes of a class attribute: runs of blanks separate them, leading ones are skipped, and
// a trailing one adds an empty class.
void AddClasses(Element& element, const std::wstring& value)
{
    if (value.find(L' ') == std::wstring::npos) {
        element.AddClass(value);
        return;
    }
    std::wstring name;
    for (const wchar_t unit : value) {
        if (unit != L' ') {
            name.push_back(unit);
        } else if (!name.empty()) {
            element.AddClass(name);
            name.clear();
        }
    }
    element.AddClass(name);
}

// Applies one attribute: the names the framework interprets itself go to their element operations,
// every other one is stored as an attribute.
void ApplyAttribute(Element& element, const std::wstring& tag, const ParsedAttribute& attribute)
{
    const std::wstring& name = attribute.name;
    const std::wstring& value = attribute.value;
    if (name == L"id") {
        element.SetId(value);
    } else if (name == L"class") {
        AddClasses(element, value);
    } else if (name == L"tabindex") {
        element.SetTabIndex(ReadInt(value));
    } else if (name.size() > 5 && name.starts_with(L"data-")) {
        element.SetData(name.substr(5), Variant(value));
    } else if (tag == L"input" && (name == L"type" || name == L"placeholder" || name == L"value" ||
                                   name == L"disabled" || name == L"maxlength")) {
        auto& input = static_cast<dom::HtmlInputElement&>(element);
        if (name == L"type") {
            input.SetInputType(value == L"password" ? dom::HtmlInputElementType::Password
                                                    : dom::HtmlInputElementType::Text);
        } else if (name == L"placeholder") {
            input.SetPlaceholder(value);
        } else if (name == L"value") {
            input.SetValue(value);
        } else if (name == L"disabled") {
            input.SetDisabled(value == L"true");
        } else {
            input.SetMaxLength(ReadInt(value));
        }
    } else if (tag == L"link" && name == L"disabled") {
        static_cast<dom::HtmlLinkElement&>(element).SetDisabled(value == L"true");
    } else {
        element.SetAttribute(name, value);
    }
}

}  // namespace

ObjectLocalPtr<dom::HtmlDocument> ResourceLoader::ParseHtml(const std::wstring& text, const std::wstring& source) const
{
    return HtmlParser(*this, source).Parse(text);
}

ObjectLocalPtr<dom::HtmlDocument> ResourceLoader::LoadDocument(const std::wstring& path) const
{
    return ParseHtml(LoadText(path), path);
}

void ResourceLoader::CreateElement(std::vector<ObjectLocalPtr<dom::Element>>& stack,
                                   std::span<const ParsedAttribute> attributes, const std::wstring& tag) const
{
    ObjectLocalPtr<Element> element = CreateBuiltInElement(stack, tag);
    if (!element && tag.find(L'-') != std::wstring::npos) {
        // The factory parses the element's template while it makes it, inside this level.
        const dom::detail::CustomTagNesting nesting(tag);
        for (const std::shared_ptr<ObjectFactory>& factory : objectFactories_) {
            if (factory == nullptr) {
                continue;
            }
            element = factory->CreateCustomElement(tag);
            if (element) {
                break;
            }
        }
    }
    if (!element) {
        throw Exception(L"unknown tag '" + tag + L"'");
    }
    for (const ParsedAttribute& attribute : attributes) {
        ApplyAttribute(*element, tag, attribute);
    }
    if (!stack.empty()) {
        stack.back()->AppendChild(element);
    }
    stack.push_back(std::move(element));
}

wchar_t ResourceLoader::DecodeEntity(const std::wstring& name)
{
    if (name.size() >= 2 && name.front() == L'#') {
        const bool hexadecimal = name.size() >= 3 && (name[1] == L'x' || name[1] == L'X');
        const long code = std::wcstol(name.c_str() + (hexadecimal ? 2 : 1), nullptr, hexadecimal ? 16 : 10);
        // Wide text holds whole code points; a number that is none becomes the replacement character.
        if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return L'\uFFFD';
        }
        return static_cast<wchar_t>(code);
    }
    if (name == L"lt") {
        return L'<';
    }
    if (name == L"gt") {
        return L'>';
    }
    if (name == L"quot") {
        return L'"';
    }
    if (name == L"amp") {
        return L'&';
    }
    return L' ';
}

}  // namespace norvane::tessel
