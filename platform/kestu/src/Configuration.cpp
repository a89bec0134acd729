#include "kestu/Configuration.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace kestu {

namespace {

constexpr std::string_view blanks = " \t";

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The name of a "[section]" line.
std::optional<std::string_view> sectionOf(std::string_view line) {
    const std::string_view text = trimBlanks(line);
    if (text.empty() || text.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return trimBlanks(text.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyOf(std::string_view line) {
    const std::string_view text = trimBlanks(line);
    if (text.empty() || text.front() == ';' || text.front() == '#' || text.front() == '[') {
        return std::nullopt;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view key = trimBlanks(line.substr(0, equals));
    if (key.empty()) {
        return std::nullopt;
    }
    return KeyLine{key, line.substr(equals + 1)};
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool writableSection(std::string_view section) {
    return !hasLineBreak(section) && section.find(']') == std::string_view::npos && trimBlanks(section) == section;
}

bool writableKey(std::string_view key) {
    return !key.empty() && !hasLineBreak(key) && key.find('=') == std::string_view::npos &&
           trimBlanks(key) == key && key.find_first_of("[;#") != 0;
}

bool isBlank(std::string_view line) {
    return trimBlanks(line).empty();
}

}  // namespace

struct Configuration::Impl {
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    std::string path;
    std::vector<std::string> lines;
    bool crlf = false;

    // Calls visit(index, section) for every line, with the section the line stands in ("" before
    // the first header; a header stands in its own section); visit returns true to stop there.
    template <class Visit>
    std::size_t scan(Visit visit) const {
        std::string_view current;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            if (const std::optional<std::string_view> header = sectionOf(lines[index])) {
                current = *header;
            }
            if (visit(index, current)) {
                return index;
            }
        }
        return none;
    }

    std::size_t findKey(const std::string& section, const std::string& key) const {
        return scan([&](std::size_t index, std::string_view current) {
            const std::optional<KeyLine> line = current == section ? keyOf(lines[index]) : std::nullopt;
            return line && line->key == key;
        });
    }

    // Where a new key of the section goes: after the last line that is not blank in the section's
    // first block; none when the file has no such section.
    std::size_t insertionPoint(const std::string& section) const {
        std::size_t start = none;
        if (section.empty()) {
            start = 0;
        } else {
            start = scan([&](std::size_t index, std::string_view) {
                const std::optional<std::string_view> header = sectionOf(lines[index]);
                return header && *header == section;
            });
            if (start == none) {
                return none;
            }
            ++start;
        }
        std::size_t point = start;
        for (std::size_t index = start; index < lines.size() && !sectionOf(lines[index]); ++index) {
            if (!isBlank(lines[index])) {
                point = index + 1;
            }
        }
        return point;
    }
};

Configuration::Configuration(std::string path, bool) : m_impl(std::make_unique<Impl>()) {
    m_impl->path = std::move(path);
}

Configuration::~Configuration() = default;

Configuration::Configuration(const Configuration& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

Configuration& Configuration::operator=(const Configuration& other) {
    *m_impl = *other.m_impl;
    return *this;
}

bool Configuration::load(const std::string& path) {
    if (!path.empty()) {
        m_impl->path = path;
    }
    m_impl->lines.clear();
    m_impl->crlf = false;
    std::error_code error;
    if (m_impl->path.empty() || !std::filesystem::is_regular_file(m_impl->path, error)) {
        return false;
    }
    std::ifstream in(m_impl->path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            m_impl->crlf = true;
        }
        m_impl->lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

bool Configuration::hasSection(const std::string& section) const {
    return m_impl->scan([&](std::size_t index, std::string_view current) {
        return current == section && (sectionOf(m_impl->lines[index]) || keyOf(m_impl->lines[index]));
    }) != Impl::none;
}

std::vector<std::string> Configuration::sections() const {
    std::vector<std::string> names;
    m_impl->scan([&](std::size_t index, std::string_view current) {
        const std::optional<std::string_view> header = sectionOf(m_impl->lines[index]);
        if (header && std::find(names.begin(), names.end(), *header) == names.end()) {
            names.emplace_back(current);
        }
        return false;
    });
    return names;
}

std::vector<std::string> Configuration::keys(const std::string& section) const {
    std::vector<std::string> names;
    m_impl->scan([&](std::size_t index, std::string_view current) {
        const std::optional<KeyLine> line = current == section ? keyOf(m_impl->lines[index]) : std::nullopt;
        if (line && std::find(names.begin(), names.end(), line->key) == names.end()) {
            names.emplace_back(line->key);
        }
        return false;
    });
    return names;
}

std::string Configuration::read(const std::string& section, const std::string& key) const {
    const std::size_t index = m_impl->findKey(section, key);
    return index == Impl::none ? std::string() : std::string(keyOf(m_impl->lines[index])->value);
}

int Configuration::readInt(const std::string& section, const std::string& key, int defaultValue) const {
    const std::string value = read(section, key);
    std::string_view number = trimBlanks(value);
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (!number.empty() && number.front() == '-') {
            return defaultValue;
        }
    }
    long long parsed = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (number.empty() || end != number.data() + number.size()) {
        return defaultValue;
    }
    if (error == std::errc::result_out_of_range) {
        return number.front() == '-' ? INT_MIN : INT_MAX;
    }
    if (error != std::errc()) {
        return defaultValue;
    }
    return parsed < INT_MIN ? INT_MIN : parsed > INT_MAX ? INT_MAX : static_cast<int>(parsed);
}

bool Configuration::write(const std::string& section, const std::string& key, const std::string& value) {
    if (!writableSection(section) || !writableKey(key) || hasLineBreak(value)) {
        return false;
    }
    std::string line = key + "=" + value;
    const std::size_t existing = m_impl->findKey(section, key);
    if (existing != Impl::none) {
        m_impl->lines[existing] = std::move(line);
        return true;
    }
    const std::size_t point = m_impl->insertionPoint(section);
    if (point != Impl::none) {
        m_impl->lines.insert(m_impl->lines.begin() + static_cast<std::ptrdiff_t>(point), std::move(line));
        return true;
    }
    if (!m_impl->lines.empty() && !isBlank(m_impl->lines.back())) {
        m_impl->lines.emplace_back();
    }
    m_impl->lines.push_back("[" + section + "]");
    m_impl->lines.push_back(std::move(line));
    return true;
}

bool Configuration::write(const std::string& section, const std::string& key, int value) {
    return write(section, key, std::to_string(value));
}

bool Configuration::save() const {
    if (m_impl->path.empty()) {
        return false;
    }
    const std::string temporary = m_impl->path + ".saving-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const char* end = m_impl->crlf ? "\r\n" : "\n";
        for (const std::string& line : m_impl->lines) {
            out << line << end;
        }
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), m_impl->path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

const std::string& Configuration::path() const {
    return m_impl->path;
}

}  // namespace kestu
