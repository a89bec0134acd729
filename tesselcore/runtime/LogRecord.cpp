#include "tesselcore/runtime/LogRecord.h"

#include <cctype>

namespace norvane::tessel {

namespace {

// The text after a parameter list holds only cv, reference and noexcept qualifiers.
bool OnlyQualifiers(std::string_view text)
{
    for (const char c : text) {
        if (c != ' ' && c != '&' && !std::islower(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The '(' that opens the parenthesis closed at `close`.
std::size_t MatchingOpen(std::string_view text, std::size_t close)
{
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (text[i] == ')') {
            ++depth;
        } else if (text[i] == '(' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool IsIdentifierCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Where an operator function's name starts with the keyword "operator"; npos for other functions.
std::size_t OperatorKeyword(std::string_view name)
{
    constexpr std::string_view keyword = "operator";
    for (std::size_t found = name.rfind(keyword); found != std::string_view::npos;
         found = found == 0 ? std::string_view::npos : name.rfind(keyword, found - 1)) {
        const std::size_t after = found + keyword.size();
        const bool startsWord = found == 0 || !IsIdentifierCharacter(name[found - 1]);
        const bool endsWord = after == name.size() || !IsIdentifierCharacter(name[after]);
        if (startsWord && endsWord) {
            return found;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string LogRecord::QualifiedFunctionName(std::string_view prettyFunction)
{
    std::string_view text = prettyFunction;
    if (text.ends_with(']')) {
        const std::size_t with = text.rfind(" [with ");
        if (with != std::string_view::npos) {
            text = text.substr(0, with);
        }
    }
    std::string_view name = text;
    const std::size_t close = text.rfind(')');
    if (close != std::string_view::npos && OnlyQualifiers(text.substr(close + 1))) {
        const std::size_t open = MatchingOpen(text, close);
        if (open != std::string_view::npos) {
            name = text.substr(0, open);
        }
    }
    // The return type ends at the last blank outside brackets; an operator's own symbols are not brackets.
    const std::size_t keyword = OperatorKeyword(name);
    int depth = 0;
    for (std::size_t i = keyword != std::string_view::npos ? keyword : name.size(); i-- > 0;) {
        const char c = name[i];
        if (c == '>' || c == ')' || c == ']') {
            ++depth;
        } else if (c == '<' || c == '(' || c == '[') {
            --depth;
        } else if (c == ' ' && depth == 0) {
            return std::string(name.substr(i + 1));
        }
    }
    return std::string(name);
}

}  // namespace norvane::tessel
