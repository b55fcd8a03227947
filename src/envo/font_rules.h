// font_rules.h - the font table's rules over a list of font values; never
// installed.
//
// A font value is what the platform's font list gives for one installed
// face: a value name of the form "Family Style (TrueType)" and the face's
// file.  The filter, trim and translation rules that build the font table,
// and the rules that choose a value for a family and style, work on such a
// list only, so they can be exercised on any list, whatever fonts the
// machine has.
#ifndef QX_ENVO_FONT_RULES_H
#define QX_ENVO_FONT_RULES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::fonts {

struct FontValue {
    std::string name; // "DejaVu Sans Bold (TrueType)"
    std::string file; // full path of the face's file
};
using FontValues = std::vector<FontValue>;

// The family a host is offered when the one it asks for is missing, and
// the metric-compatible stand-in used when that one is not installed.
inline constexpr std::string_view kDefaultFamily = "Arial";
inline constexpr std::string_view kDefaultStandIn = "Liberation Sans";

// "Family Style (TrueType)"; a plain style (Regular, Book, Normal, Roman
// or none) gives "Family (TrueType)".
std::string valueNameFor(std::string_view family, std::string_view style);

// True when a value name belongs in the font table: no "Italic" or "Bold",
// the "(TrueType)" tag, no "FZ" or "ST" prefix, no "LiSu" or "YouYuan".
bool keepInTable(std::string_view valueName);
// The table name of a kept value: tag removed, spaces trimmed at both
// ends, English names of the translation table replaced by their Chinese
// display names (UTF-8).
std::string tableNameOf(std::string_view valueName);
// The family names of the kept values, in list order.
std::vector<std::string> buildTable(const FontValues &values);

// The value name chosen for a family (display names are first turned into
// their English names) and style: among the adjacent values that contain
// the family name, the first whose Italic / Bold words match the request
// exactly (a value with neither is never taken this way), else the first
// of them, else the family name itself.
std::string chooseValue(const FontValues &values, std::string_view family, bool italic, bool bold);
// The file of the chosen value; empty when no value has that name (the
// family is not installed) or the family name is empty.
std::string fontPath(const FontValues &values, std::string_view family, bool italic, bool bold);
// The file of the family in its first style; when the family is not
// installed, that of kDefaultFamily, and when that is missing too, that of
// kDefaultStandIn.  Empty when none of them is installed.
std::string fontFile(const FontValues &values, std::string_view family);

// Copies path with its terminator into buffer when its length is below
// bufferSize and answers the length plus 1; answers 0 (buffer untouched)
// for an empty path, a null buffer or a path that does not fit.
int32_t copyPath(const std::string &path, char *buffer, int32_t bufferSize);

} // namespace qx::fonts

#endif // QX_ENVO_FONT_RULES_H
