// fonts.cpp - the font table, font file lookup, start-up and shut-down.
//
// The installed fonts come from fontconfig: every TrueType or OpenType
// outline face becomes a font value named "Family Style (TrueType)" (the
// English family and style names; a regular face is named by its family
// alone) with the full path of its file, in place of a registry value and
// its file name in the fonts folder.  Values are ordered so that a
// family's faces are adjacent and its regular face comes first (see
// installedFontValues).  The rules that build the table and choose a face
// work on that list (font_rules.cpp).
//
// The lookups list the fonts afresh on every call and touch no shared
// state, so they may run on any thread.  The table, the initialised flag
// and the custom directory are process-wide and unlocked: qxInitialize and
// qxFinalize are meant for one thread at the start and end of the host's
// use of the SDK.
#include <qx/envo.h>

#include "font_rules.h"
#include "qx_guard.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

using namespace qx::fonts;

namespace {

std::vector<std::string> fontTable;
std::string customDirectory;
bool initialised = false;

struct FontSetDeleter {
    void operator()(FcFontSet *s) const { FcFontSetDestroy(s); }
};
struct PatternDeleter {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet *o) const { FcObjectSetDestroy(o); }
};

// The English values of a multi-language string property, in order (all
// values when none is marked English).
std::vector<std::string> englishStrings(FcPattern *p, const char *object, const char *langObject)
{
    std::vector<std::string> english, all;
    FcChar8 *value = nullptr;
    for (int i = 0; FcPatternGetString(p, object, i, &value) == FcResultMatch; ++i) {
        all.emplace_back(reinterpret_cast<const char *>(value));
        FcChar8 *lang = nullptr;
        if (FcPatternGetString(p, langObject, i, &lang) == FcResultMatch &&
            std::strcmp(reinterpret_cast<const char *>(lang), "en") == 0)
            english.push_back(all.back());
    }
    return english.empty() ? all : english;
}

// TrueType and OpenType (CFF) outlines; the container pattern of a
// variable font is left out, its named instances stay.
bool isOutlineFace(FcPattern *p)
{
    FcBool outline = FcFalse, variable = FcFalse;
    FcChar8 *format = nullptr;
    if (FcPatternGetBool(p, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline)
        return false;
    if (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
        return false;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch)
        return false;
    auto f = reinterpret_cast<const char *>(format);
    return std::strcmp(f, "TrueType") == 0 || std::strcmp(f, "CFF") == 0;
}

// One installed face on its way into the value list.
struct Face {
    std::string group; // the face's own family, the last family name given
    FontValue value;
};

// The installed fonts as font values; empty when fontconfig cannot list
// them.  The value name is built from the first family and style names
// (the typographic family and the full style, "DejaVu Sans" and
// "Condensed Bold").  The values are sorted by the face's own family (the
// last family name, "DejaVu Sans Condensed"), then by name: the faces of a
// family come together, its regular face first, and before the faces of
// longer names such as its condensed variant.  Of equal names the first
// is kept.
FontValues installedFontValues()
{
    std::unique_ptr<FcPattern, PatternDeleter> all(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_FILE, FC_OUTLINE,
                         FC_VARIABLE, FC_FONTFORMAT, static_cast<char *>(nullptr)));
    if (!all || !objects)
        return {};
    std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(nullptr, all.get(), objects.get()));
    std::vector<Face> faces;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern *p = set->fonts[i];
        FcChar8 *file = nullptr;
        if (!isOutlineFace(p) || FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        auto families = englishStrings(p, FC_FAMILY, FC_FAMILYLANG);
        auto styles = englishStrings(p, FC_STYLE, FC_STYLELANG);
        if (families.empty())
            continue;
        faces.push_back({families.back(),
                         {valueNameFor(families.front(), styles.empty() ? "" : styles.front()),
                          reinterpret_cast<const char *>(file)}});
    }
    std::sort(faces.begin(), faces.end(), [](const Face &a, const Face &b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.value.name != b.value.name ? a.value.name < b.value.name
                                            : a.value.file < b.value.file;
    });
    FontValues values;
    std::set<std::string> seen;
    for (auto &f : faces)
        if (seen.insert(f.value.name).second)
            values.push_back(std::move(f.value));
    return values;
}

} // namespace

extern "C" {

QX_API int32_t qxInitialize(void) noexcept
{
    if (!initialised) {
        fontTable.clear();
        // Out of memory while listing: the table stays empty.
        if (!qx::guarded(false, [] {
                fontTable = buildTable(installedFontValues());
                return true;
            }))
            fontTable.clear();
    }
    initialised = true;
    return 1;
}

QX_API void qxFinalize(void) noexcept
{
    fontTable.clear();
    fontTable.shrink_to_fit();
    initialised = false;
}

QX_API int32_t qxGetFontCountInRegister(void) noexcept
{
    return static_cast<int32_t>(fontTable.size());
}

QX_API int32_t qxGetFontNameInRegister(int32_t index, char *buffer, int32_t bufferSize) noexcept
{
    if (index < 0 || static_cast<size_t>(index) >= fontTable.size() || !buffer || bufferSize <= 0)
        return 0;
    const std::string &name = fontTable[static_cast<size_t>(index)];
    if (name.size() >= static_cast<size_t>(bufferSize))
        return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return static_cast<int32_t>(name.size());
}

QX_API int32_t qxGetFontPathInRegister(const char *fontName, int32_t italic, int32_t bold,
                                       char *buffer, int32_t bufferSize) noexcept
{
    if (!fontName)
        return 0;
    return qx::guarded(0, [&] {
        return copyPath(fontPath(installedFontValues(), fontName, italic != 0, bold != 0), buffer,
                        bufferSize);
    });
}

QX_API int32_t qxGetFontFilePath(const char *fontName, char *buffer, int32_t bufferSize) noexcept
{
    if (!fontName)
        return 0;
    return qx::guarded(
        0, [&] { return copyPath(fontFile(installedFontValues(), fontName), buffer, bufferSize); });
}

QX_API int32_t qxGetFontNameFromFile(const char * /*fontFile*/, char * /*buffer*/,
                                     int32_t /*bufferSize*/) noexcept
{
    return 0;
}

QX_API void qxSetFontCustomDirectory(const char *directory) noexcept
{
    if (!directory)
        return;
    // Out of memory: the previous directory stays.
    qx::guarded(false, [&] {
        customDirectory = directory;
        return true;
    });
}

QX_API const char *qxGetFontCustomDirectory(void) noexcept
{
    return customDirectory.c_str();
}

} // extern "C"
