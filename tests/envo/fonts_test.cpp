// The font table: its rules on fixed lists of font values (whatever fonts
// this machine has), then the exported functions on the installed fonts.
#include <qx/envo.h>

#include "font_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace qx::fonts;

// fontconfig 2.14 loses one small block while it parses its configuration
// files, once per process.  Only leaks from inside that parse are ignored;
// a font set or pattern that this SDK failed to free would still show.
// fontconfig is built without frame pointers, so the allocation stacks are
// taken with the slow unwinder to reach the parser's frames.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions()
{
    return "leak:XML_ParseBuffer\n";
}
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace {

// A value list as the font list gives it, each file named after its value.
FontValues valuesOf(std::initializer_list<const char *> names)
{
    FontValues values;
    for (const char *n : names)
        values.push_back({n, std::string("/fonts/") + n});
    return values;
}

const FontValues kArial =
    valuesOf({"Arial (TrueType)", "Arial Black (TrueType)", "Arial Bold (TrueType)",
              "Arial Bold Italic (TrueType)", "Arial Italic (TrueType)", "Calibri (TrueType)"});

} // namespace

TEST(FontRules, ValueNamesFromFamilyAndStyle)
{
    struct Case {
        const char *family, *style, *name;
    } cases[] = {
        {"DejaVu Sans", "Book", "DejaVu Sans (TrueType)"},
        {"Liberation Sans", "Regular", "Liberation Sans (TrueType)"},
        {"Foo", "", "Foo (TrueType)"},
        {"DejaVu Sans", "Bold", "DejaVu Sans Bold (TrueType)"},
        {"Liberation Serif", "Bold Italic", "Liberation Serif Bold Italic (TrueType)"},
        {"DejaVu Sans", "Condensed Oblique", "DejaVu Sans Condensed Oblique (TrueType)"},
    };
    for (auto c : cases)
        EXPECT_EQ(valueNameFor(c.family, c.style), c.name);
}

TEST(FontRules, TableFiltersTrimsAndTranslates)
{
    EXPECT_EQ(buildTable(valuesOf(
                  {"Arial (TrueType)", "Arial Bold (TrueType)", "Arial Italic (TrueType)"})),
              std::vector<std::string>{"Arial"});

    FontValues values = valuesOf({
        "SimHei (TrueType)", "Segoe UI Bold Italic (TrueType)",
        "Modern (All res)",   // not TrueType
        "FZShuTi (TrueType)", // FZ prefix
        "STKaiti (TrueType)", // ST prefix
        "LiSu (TrueType)", "YouYuan (TrueType)", "  Padded Name   (TrueType)  ",
        "SimSun & NSimSun (TrueType)", "Microsoft YaHei (TrueType)", "FangSong (TrueType)",
        "KaiTi (TrueType)", "Courier New (TrueType)",
        "Test ST Face (TrueType)", // ST inside the name is kept
    });
    std::vector<std::string> expected = {"黑体", "Padded Name", "宋体",        "微软雅黑",
                                         "仿宋", "楷体",        "Courier New", "Test ST Face"};
    EXPECT_EQ(buildTable(values), expected);
    EXPECT_EQ(std::string("黑体"), "\xe9\xbb\x91\xe4\xbd\x93"); // UTF-8 bytes
}

TEST(FontRules, StyleChoice)
{
    struct Case {
        const char *family;
        bool italic, bold;
        const char *chosen;
    } cases[] = {
        {"Arial", false, true, "Arial Bold (TrueType)"},
        {"Arial", true, false, "Arial Italic (TrueType)"},
        {"Arial", true, true, "Arial Bold Italic (TrueType)"},
        // No request: no value is taken by style, the first match is used.
        {"Arial", false, false, "Arial (TrueType)"},
        {"Calibri", true, true, "Calibri (TrueType)"},
        {"Arial Black", false, true, "Arial Black (TrueType)"},
        // Not installed: the family name itself, which names no value.
        {"Verdana", false, false, "Verdana"},
    };
    for (auto c : cases)
        EXPECT_EQ(chooseValue(kArial, c.family, c.italic, c.bold), c.chosen) << c.family;
    EXPECT_EQ(fontPath(kArial, "Arial", false, true), "/fonts/Arial Bold (TrueType)");
    EXPECT_EQ(fontPath(kArial, "Verdana", false, false), "");
    EXPECT_EQ(fontPath(kArial, "", false, false), "");
}

TEST(FontRules, SearchEndsAfterTheFamilysAdjacentValues)
{
    FontValues values =
        valuesOf({"Courier (TrueType)", "Arial (TrueType)", "Arial Narrow (TrueType)",
                  "Calibri (TrueType)", "Arial Bold (TrueType)"});
    EXPECT_EQ(chooseValue(values, "Arial", false, true), "Arial (TrueType)");
}

TEST(FontRules, DisplayNamesLookUpTheirEnglishValues)
{
    FontValues values = valuesOf({"SimHei (TrueType)", "SimSun & NSimSun (TrueType)"});
    EXPECT_EQ(fontPath(values, "宋体", false, false), "/fonts/SimSun & NSimSun (TrueType)");
    EXPECT_EQ(fontPath(values, "黑体", false, false), "/fonts/SimHei (TrueType)");
    EXPECT_EQ(fontPath(values, "SimHei", false, false), "/fonts/SimHei (TrueType)");
}

TEST(FontRules, MissingFamilyFallsBackToArialThenLiberationSans)
{
    EXPECT_EQ(fontFile(kArial, "Calibri"), "/fonts/Calibri (TrueType)");
    EXPECT_EQ(fontFile(kArial, "Verdana"), "/fonts/Arial (TrueType)");
    FontValues linux = valuesOf({"DejaVu Sans (TrueType)", "Liberation Sans (TrueType)",
                                 "Liberation Sans Bold (TrueType)"});
    EXPECT_EQ(fontFile(linux, "Verdana"), "/fonts/Liberation Sans (TrueType)");
    EXPECT_EQ(fontFile(linux, "DejaVu Sans"), "/fonts/DejaVu Sans (TrueType)");
    EXPECT_EQ(fontFile(valuesOf({"DejaVu Sans (TrueType)"}), "Verdana"), "");
}

TEST(FontRules, PathCopyIsBounded)
{
    const std::string path = "/a/b.ttf"; // 8 characters
    char buf[16];
    std::fill(std::begin(buf), std::end(buf), '#');
    EXPECT_EQ(copyPath(path, buf, 8), 0);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(copyPath(path, buf, 9), 9);
    EXPECT_STREQ(buf, "/a/b.ttf");
    EXPECT_EQ(buf[9], '#');
    EXPECT_EQ(copyPath(path, nullptr, 9), 0);
    EXPECT_EQ(copyPath(path, buf, 0), 0);
    EXPECT_EQ(copyPath(path, buf, -3), 0);
    EXPECT_EQ(copyPath("", buf, 9), 0);
}

// The machine's own fonts: fonts-dejavu-core and fonts-liberation are part
// of the build's packages.
TEST(InstalledFonts, TableAndLookups)
{
    ASSERT_EQ(qxInitialize(), 1);
    int32_t count = qxGetFontCountInRegister();
    ASSERT_GT(count, 0);
    std::vector<std::string> names;
    char buf[256];
    for (int32_t i = 0; i < count; ++i) {
        int32_t n = qxGetFontNameInRegister(i, buf, sizeof buf);
        ASSERT_GT(n, 0);
        names.emplace_back(buf, static_cast<size_t>(n));
        EXPECT_EQ(names.back().find("Bold"), std::string::npos);
        EXPECT_EQ(names.back().find("(TrueType)"), std::string::npos);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Liberation Sans"), names.end());

    // The name's length exactly as the buffer: no room for the terminator.
    const std::string &first = names.front();
    EXPECT_EQ(qxGetFontNameInRegister(0, buf, static_cast<int32_t>(first.size())), 0);
    EXPECT_EQ(qxGetFontNameInRegister(0, buf, static_cast<int32_t>(first.size()) + 1),
              static_cast<int32_t>(first.size()));
    EXPECT_EQ(qxGetFontNameInRegister(count, buf, sizeof buf), 0);
    EXPECT_EQ(qxGetFontNameInRegister(-1, buf, sizeof buf), 0);
    EXPECT_EQ(qxGetFontNameInRegister(0, nullptr, sizeof buf), 0);

    char path[4096];
    int32_t n = qxGetFontPathInRegister("DejaVu Sans", 0, 1, path, sizeof path);
    ASSERT_GT(n, 1);
    EXPECT_EQ(n, static_cast<int32_t>(std::strlen(path)) + 1);
    EXPECT_EQ(std::filesystem::path(path).filename(), "DejaVuSans-Bold.ttf");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(qxGetFontPathInRegister("DejaVu Sans", 0, 1, path, n - 1), 0);
    // A family's own faces come before those of its condensed variant.
    struct Face {
        const char *family;
        int32_t italic, bold;
        const char *file;
    } faces[] = {{"DejaVu Serif", 1, 0, "DejaVuSerif-Italic.ttf"},
                 {"DejaVu Serif", 0, 0, "DejaVuSerif.ttf"},
                 {"Liberation Sans", 1, 1, "LiberationSans-BoldItalic.ttf"},
                 {"Liberation Serif", 1, 0, "LiberationSerif-Italic.ttf"}};
    for (auto f : faces) {
        ASSERT_GT(qxGetFontPathInRegister(f.family, f.italic, f.bold, path, sizeof path), 0);
        EXPECT_EQ(std::filesystem::path(path).filename(), f.file) << f.family;
    }
    EXPECT_EQ(qxGetFontPathInRegister("No Such Family", 0, 0, path, sizeof path), 0);
    EXPECT_EQ(qxGetFontPathInRegister(nullptr, 0, 0, path, sizeof path), 0);

    // A missing family gives the default family's file: Arial where it is
    // installed, else Liberation Sans.
    n = qxGetFontFilePath("No Such Family", path, sizeof path);
    ASSERT_GT(n, 1);
    char arial[4096];
    if (qxGetFontPathInRegister("Arial", 0, 0, arial, sizeof arial) > 0) {
        EXPECT_STREQ(path, arial);
    } else {
        char liberation[4096];
        ASSERT_GT(qxGetFontPathInRegister("Liberation Sans", 0, 0, liberation, sizeof liberation),
                  0);
        EXPECT_STREQ(path, liberation);
        EXPECT_EQ(std::filesystem::path(path).filename(), "LiberationSans-Regular.ttf");
    }
    EXPECT_EQ(qxGetFontFilePath(nullptr, path, sizeof path), 0);
    EXPECT_EQ(qxGetFontNameFromFile(path, buf, sizeof buf), 0);

    // A second start-up keeps the table; shut-down empties it; start-up
    // builds it again.
    EXPECT_EQ(qxInitialize(), 1);
    EXPECT_EQ(qxGetFontCountInRegister(), count);
    qxFinalize();
    EXPECT_EQ(qxGetFontCountInRegister(), 0);
    EXPECT_EQ(qxGetFontNameInRegister(0, buf, sizeof buf), 0);
    EXPECT_EQ(qxInitialize(), 1);
    EXPECT_EQ(qxGetFontCountInRegister(), count);
    qxFinalize();
}

TEST(InstalledFonts, LookupsRunOnSeveralThreadsAtOnce)
{
    char expected[4096];
    ASSERT_GT(qxGetFontPathInRegister("Liberation Serif", 1, 1, expected, sizeof expected), 0);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                char path[4096];
                if (qxGetFontPathInRegister("Liberation Serif", 1, 1, path, sizeof path) <= 0 ||
                    std::strcmp(path, expected) != 0)
                    ++wrong;
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(FontCustomDirectory, StoresACopyAndIgnoresNull)
{
    EXPECT_STREQ(qxGetFontCustomDirectory(), "");
    std::string dir = "/opt/fonts";
    qxSetFontCustomDirectory(dir.c_str());
    dir[1] = 'X';
    EXPECT_STREQ(qxGetFontCustomDirectory(), "/opt/fonts");
    qxSetFontCustomDirectory(nullptr);
    EXPECT_STREQ(qxGetFontCustomDirectory(), "/opt/fonts");
    qxSetFontCustomDirectory("");
    EXPECT_STREQ(qxGetFontCustomDirectory(), "");
}
