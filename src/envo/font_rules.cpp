// font_rules.cpp - building the font table and choosing a font value for a
// family and style, over a list of (value name, file) pairs.
#include "font_rules.h"

#include <cstring>

namespace qx::fonts {

namespace {

constexpr std::string_view kTag = "(TrueType)";

// English family names as the font list gives them, and the Chinese names
// the table shows for them (UTF-8).
struct Translation {
    std::string_view english;
    std::string_view display;
};
constexpr Translation kTranslations[] = {
    {"SimSun & NSimSun", "宋体"},
    {"Microsoft YaHei", "微软雅黑"},
    {"FangSong", "仿宋"},
    {"SimHei", "黑体"},
    {"KaiTi", "楷体"},
};

// Styles that a value name leaves out, as the regular face of a family is
// named by the family alone.
constexpr std::string_view kPlainStyles[] = {"Regular", "Book", "Normal", "Roman"};

bool contains(std::string_view s, std::string_view part)
{
    return s.find(part) != std::string_view::npos;
}

std::string_view trimSpaces(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view englishNameOf(std::string_view family)
{
    for (const auto &t : kTranslations)
        if (family == t.display)
            return t.english;
    return family;
}

// Whether a value's style words answer the request exactly.
bool styleMatches(std::string_view valueName, bool italic, bool bold)
{
    bool hasItalic = contains(valueName, "Italic");
    bool hasBold = contains(valueName, "Bold");
    if (hasItalic && hasBold)
        return italic && bold;
    if (hasItalic)
        return italic && !bold;
    if (hasBold)
        return bold && !italic;
    return false;
}

} // namespace

std::string valueNameFor(std::string_view family, std::string_view style)
{
    std::string name(family);
    bool plain = style.empty();
    for (auto p : kPlainStyles)
        plain = plain || style == p;
    if (!plain) {
        name += ' ';
        name += style;
    }
    name += ' ';
    name += kTag;
    return name;
}

bool keepInTable(std::string_view valueName)
{
    return !contains(valueName, "Italic") && !contains(valueName, "Bold") &&
           contains(valueName, kTag) && !valueName.starts_with("FZ") &&
           !valueName.starts_with("ST") && !contains(valueName, "LiSu") &&
           !contains(valueName, "YouYuan");
}

std::string tableNameOf(std::string_view valueName)
{
    std::string name(valueName);
    if (size_t at = name.find(kTag); at != std::string::npos)
        name.erase(at, kTag.size());
    std::string_view trimmed = trimSpaces(name);
    for (const auto &t : kTranslations)
        if (trimmed == t.english)
            return std::string(t.display);
    return std::string(trimmed);
}

std::vector<std::string> buildTable(const FontValues &values)
{
    std::vector<std::string> table;
    for (const auto &v : values)
        if (keepInTable(v.name))
            table.push_back(tableNameOf(v.name));
    return table;
}

std::string chooseValue(const FontValues &values, std::string_view family, bool italic, bool bold)
{
    family = englishNameOf(family);
    const FontValue *first = nullptr;
    for (const auto &v : values) {
        if (!contains(v.name, family)) {
            // A family's values are adjacent: the first value past them
            // ends the search.
            if (first)
                break;
            continue;
        }
        if (!first)
            first = &v;
        if (styleMatches(v.name, italic, bold))
            return v.name;
    }
    return first ? first->name : std::string(family);
}

std::string fontPath(const FontValues &values, std::string_view family, bool italic, bool bold)
{
    // An empty family would be contained in every value name.
    if (family.empty())
        return {};
    std::string chosen = chooseValue(values, family, italic, bold);
    for (const auto &v : values)
        if (v.name == chosen)
            return v.file;
    return {};
}

std::string fontFile(const FontValues &values, std::string_view family)
{
    for (std::string_view f : {family, kDefaultFamily, kDefaultStandIn}) {
        std::string path = fontPath(values, f, false, false);
        if (!path.empty())
            return path;
    }
    return {};
}

int32_t copyPath(const std::string &path, char *buffer, int32_t bufferSize)
{
    if (path.empty() || !buffer || bufferSize <= 0 ||
        path.size() >= static_cast<size_t>(bufferSize))
        return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<int32_t>(path.size()) + 1;
}

} // namespace qx::fonts
