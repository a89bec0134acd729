#include "tesselcore/render/NodeBackgroundImage.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/LogRecord.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <type_traits>

namespace norvane::tessel::dom {

namespace {

using Stop = NodeBackgroundImage::Stop;

// Gives the first and last stop 0 and 100 percent when they have no position, keeps every position
// within 0 to 100 and from going back, and spreads the stops without a position evenly between their
// neighbours.
void FixStopPositions(std::vector<Stop>& stops)
{
    Stop& first = stops.front();
    Stop& last = stops.back();
    first.position.Set(first.hasPosition ? std::clamp(first.position.value, 0.0f, 100.0f) : 0, cssom::Unit::Percent);
    first.hasPosition = true;
    if (!last.hasPosition) {
        last.position.Set(100, cssom::Unit::Percent);
        last.hasPosition = true;
    }
    // Later stops may not lie before the first one.
    float previous = first.position.value;
    std::size_t previousIndex = 0;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (!stops[i].hasPosition) {
            continue;
        }
        const float position = std::max(previous, std::min(100.0f, stops[i].position.value));
        stops[i].position.value = position;
        const float span = static_cast<float>(i - previousIndex);
        for (std::size_t k = previousIndex + 1; k < i; ++k) {
            stops[k].position.value = previous + static_cast<float>(k - previousIndex) * (position - previous) / span;
        }
        previous = position;
        previousIndex = i;
    }
}

// Reads the colour stops (and, for a linear gradient, the angle) of a gradient's argument text one
// character at a time; throws a ParseError Exception at the first character it cannot take.
class GradientReader {
public:
    GradientReader(const std::wstring& text, bool linear) : text_(text), linear_(linear) {}

    // True when at least two stops were read; their positions are then fixed up.
    bool Read()
    {
        // The index of the length reads the terminating 0, which ends the last stop.
        for (std::size_t i = 0; i <= text_.size(); ++i) {
            Take(i < text_.size() ? text_[i] : L'\0', i);
        }
        if (stops_.size() < 2) {
            return false;
        }
        FixStopPositions(stops_);
        return true;
    }

    std::vector<Stop> TakeStops() { return std::move(stops_); }
    bool HasAngle() const { return hasAngle_; }
    float Angle() const { return angle_; }

private:
    enum class State { Colour, Parentheses, Position };

    void Take(wchar_t c, std::size_t i)
    {
        switch (c) {
        case L'(':
            if (state_ != State::Colour) {
                Fail(L"ParseError: Unexpected '(' in ", i);
            }
            token_ += c;
            state_ = State::Parentheses;
            break;
        case L')':
            if (state_ != State::Parentheses) {
                Fail(L"ParseError: Unexpected ')' in ", i);
            }
            token_ += c;
            state_ = State::Colour;
            break;
        case L',':
        case L'\0':
            if (state_ == State::Parentheses) {
                if (c == L'\0') {
                    Fail(L"ParseError: Unexpected '\\0' in ", i);
                }
                token_ += c;
                break;
            }
            if (state_ == State::Colour) {
                EndToken();
            } else {
                EndTokenWithPosition(i);
            }
            token_.clear();
            position_.clear();
            state_ = State::Colour;
            break;
        case L' ':
            if (state_ == State::Colour && !token_.empty()) {
                state_ = State::Position;
            }
            break;
        default:
            (state_ == State::Position ? position_ : token_) += c;
            break;
        }
    }

    void EndToken()
    {
        if (linear_ && token_.size() >= 4 && token_.ends_with(L"deg")) {
            angle_ = std::wcstof(token_.substr(0, token_.size() - 3).c_str(), nullptr);
            hasAngle_ = true;
            return;
        }
        stops_.push_back(Stop{Color(token_), cssom::Length(0, cssom::Unit::Percent), false});
    }

    void EndTokenWithPosition(std::size_t i)
    {
        Stop stop{Color(token_), cssom::Length(0, cssom::Unit::Percent), false};
        if (!position_.empty()) {
            const cssom::Length position(position_);
            if (position.unit != cssom::Unit::Percent) {
                Fail(L"ParseError: Unexpected stop value in ", i);
            }
            // An infinite or NaN position is no position at all.
            if (std::isfinite(position.value)) {
                stop.position = position;
                stop.hasPosition = true;
            }
        }
        stops_.push_back(stop);
    }

    [[noreturn]] void Fail(const wchar_t* message, std::size_t i) const
    {
        throw Exception(std::wstring(message) + text_ + L" column " + std::to_wstring(i + 1));
    }

    const std::wstring& text_;
    const bool linear_;
    State state_ = State::Colour;
    std::wstring token_;
    std::wstring position_;
    std::vector<Stop> stops_;
    bool hasAngle_ = false;
    float angle_ = 0;
};

// Reads a gradient of the text into the handle; false, with the handle as it was, for fewer than two
// stops. Throws on a parse error.
template <typename Gradient>
bool ReadGradient(const std::wstring& text, ObjectLocalPtr<Gradient>& target)
{
    constexpr bool linear = std::is_same_v<Gradient, NodeBackgroundImage::LinearGradient>;
    GradientReader reader(text, linear);
    if (!reader.Read()) {
        return false;
    }
    ObjectLocalPtr<Gradient> gradient(new Gradient);
    gradient->stops = reader.TakeStops();
    if constexpr (linear) {
        if (reader.HasAngle()) {
            gradient->angle = reader.Angle();
        }
    }
    target = std::move(gradient);
    return true;
}

}  // namespace

bool NodeBackgroundImage::ParseLinearGradient(const std::wstring& text)
{
    try {
        return ReadGradient(text, linearGradient);
    } catch (const Exception& error) {
        TESSEL_LOG(Trace) << error.GetMessageAsString();
        return false;
    }
}

bool NodeBackgroundImage::ParseRadialGradient(const std::wstring& text)
{
    try {
        return ReadGradient(text, radialGradient);
    } catch (const Exception& error) {
        TESSEL_LOG(Trace) << error.GetMessageAsString();
        return false;
    }
}

}  // namespace norvane::tessel::dom
