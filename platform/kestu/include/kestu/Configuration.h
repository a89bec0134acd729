#pragma once
// An ini file of "[section]" and "key=value" lines, read and written as bytes: no code page is
// converted and a value keeps every byte after its '=' (the blanks around section names and
// keys do not count). Lines it does not understand, comments (';' or '#') included, stay in the
// file when it is saved. Keys and sections are case-sensitive; the first of two equal keys wins.

#include <memory>
#include <string>
#include <vector>

namespace kestu {

class Configuration {
public:
    // path is where load and save go when they are given no path of their own. The flag is
    // the vendor's "enciphered" switch: accepted and ignored, every file is plain text.
    explicit Configuration(std::string path = std::string(), bool encrypted = false);
    ~Configuration();
    Configuration(const Configuration& other);
    Configuration& operator=(const Configuration& other);

    // Replaces the content with the file at path (an empty path: the constructor's), which
    // save writes back to. A missing or unreadable file leaves the object empty and gives false.
    bool load(const std::string& path = std::string());

    bool hasSection(const std::string& section) const;
    // The names of the sections, in file order, each once; the keys of a section, in file order,
    // each once.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;
    // The value, "" when the section or key is missing.
    std::string read(const std::string& section, const std::string& key) const;
    // The value as a decimal integer (blanks around it allowed), clamped to the int range;
    // defaultValue when missing or not a number.
    int readInt(const std::string& section, const std::string& key, int defaultValue) const;

    // Sets the key, adding the section or the key when missing. A section, key or value that a
    // line cannot hold (a line break, '=' in a key, ']' in a section, blanks around either) is
    // refused with false and changes nothing.
    bool write(const std::string& section, const std::string& key, const std::string& value);
    bool write(const std::string& section, const std::string& key, int value);

    // Writes the content to the path of the last load (or the constructor's), creating the file;
    // the old file is replaced only once the new one is complete. False when it cannot be written.
    bool save() const;

    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kestu
