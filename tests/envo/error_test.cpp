/*
 * Checks the environment module's per-thread last-error code, its two error-text lookups, the
 * version string and the application path. Each thread keeps its own code, starting at 0.
 * qxGetErrorDescription has its own text only for -1, while qxGetErrorMessage gives each listed
 * code a distinct sentence and fixed text otherwise. The application path is captured once, from
 * the working directory at the first call.
 */
#include <qx/envo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

TEST(LastError, NewThreadReadsZeroAndThreadsKeepTheirOwnCodes)
{
    qxeSetLastError(QX_ERR_BAD_TYPE);
    int32_t seenByOther = 1;
    // A fresh thread reads 0 even though this thread has just set a code.
    std::thread([&] { seenByOther = qxGetLastError(); }).join();
    EXPECT_EQ(seenByOther, 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
}

TEST(LastError, StoresAnyThirtyTwoBitValue)
{
    // The extremes and zero must come back unchanged.
    for (int32_t code : {0, -1, -15, 12345, INT32_MIN, INT32_MAX}) {
        qxeSetLastError(code);
        EXPECT_EQ(qxGetLastError(), code);
    }
}

TEST(LastError, ManyThreadsSetAndReadTheirOwnValues)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 20000; ++i) {
                // Thread t uses -(t*100000) down to -(t*100000+19999), so no two threads share a
                // code. Yielding between set and read lets other threads run in between.
                int32_t code = -(t * 100000 + i);
                qxeSetLastError(code);
                std::this_thread::yield();
                if (qxGetLastError() != code)
                    ++wrong;
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ErrorText, OnlyFailedHasItsOwnText)
{
    // -1 is the only code with its own description; every other code gets the same text.
    EXPECT_STREQ(qxGetErrorDescription(-1), "Failed");
    for (int32_t code : {0, -2, -6, -14, 7})
        EXPECT_STREQ(qxGetErrorDescription(code), "Unknown error");
}

// Every code has its own sentence (no two alike, none empty, each a
// sentence), 0 reads "no error", anything else a fixed fallback.
TEST(ErrorText, MessagesForPeople)
{
    EXPECT_STREQ(qxGetErrorMessage(QX_ERR_NONE), "no error");
    const int32_t codes[] = {QX_ERR_FAILED,       QX_ERR_NO_MEMORY,   QX_ERR_BAD_ARGUMENT,
                             QX_ERR_MISMATCH,     QX_ERR_BAD_SIZE,    QX_ERR_BAD_TYPE,
                             QX_ERR_OUT_OF_RANGE, QX_ERR_LOAD_FAILED, QX_ERR_ENCODE_FAILED};
    std::set<std::string> seen;
    for (int32_t code : codes) {
        const char *text = qxGetErrorMessage(code);
        ASSERT_NE(text, nullptr) << code;
        std::string s(text);
        EXPECT_GT(s.size(), 10u) << code;
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(s.front()))) << s;
        EXPECT_EQ(s.back(), '.') << s;
        EXPECT_TRUE(seen.insert(s).second) << "repeated: " << s;
        EXPECT_EQ(qxGetErrorMessage(code), text); // static: same text each time
    }
    // The load-failure sentence must mention decoding.
    EXPECT_NE(std::string(qxGetErrorMessage(QX_ERR_LOAD_FAILED)).find("decoded"),
              std::string::npos);
    // Unlisted codes, including the int32 extremes, all share one fallback sentence.
    for (int32_t other : {-8, -13, 1, INT32_MIN, INT32_MAX}) {
        ASSERT_NE(qxGetErrorMessage(other), nullptr);
        EXPECT_STREQ(qxGetErrorMessage(other), "Unknown error code.");
    }
    // The fixed descriptions stay as they were.
    EXPECT_STREQ(qxGetErrorDescription(QX_ERR_LOAD_FAILED), "Unknown error");
}

TEST(Version, WritesOnlyThroughGivenPointers)
{
    // Null out-pointers are allowed, and then only the string is returned.
    EXPECT_STREQ(qxGetVersion(nullptr, nullptr), "Version 5.0");
    int32_t major = -1, minor = -1;
    EXPECT_STREQ(qxGetVersion(&major, &minor), "Version 5.0");
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 0);
}

TEST(AppPath, IsTakenOnceWithoutTrailingSeparator)
{
    namespace fs = std::filesystem;
    fs::path start = fs::current_path();
    // The first call captures the working directory as it is at that moment.
    const char *first = qxGetAppPath();
    EXPECT_EQ(std::string(first), start.string());
    ASSERT_GT(std::strlen(first), 0u);
    EXPECT_NE(first[std::strlen(first) - 1], '/');

    fs::current_path(fs::temp_directory_path());
    const char *second = qxGetAppPath();
    fs::current_path(start);
    // After a directory change the same pointer and text come back, so the path was stored at the
    // first call.
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(second), start.string());
}

// The root directory keeps its only separator; needs a fresh process, so it
// runs as a death-test child that reports through its exit code.
TEST(AppPathDeathTest, RootStaysRoot)
{
    EXPECT_EXIT(
        {
            std::filesystem::current_path("/");
            std::exit(std::strcmp(qxGetAppPath(), "/") == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
