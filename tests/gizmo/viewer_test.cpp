// The viewer in a real X server (Xvfb): a synthetic mouse drag moves the
// caliber it starts with, the s key saves; the saved rectangle and the
// screenshot the viewer takes from the server show the move.  Skipped when
// Xvfb or xdotool is missing or no server can be started.
#include "../../apps/qxoverlay/host.h"

#include <qx/pixo.h>
#include <qx/porta.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace std::chrono_literals;

bool onPath(const char *tool)
{
    std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        std::string dir = path.substr(start, end == std::string::npos ? end : end - start);
        if (access((dir + "/" + tool).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Where the programs the test starts write their output: never the test's
// own stdout and stderr, which ctest reads until every holder closes them.
std::string logPath()
{
    return ::testing::TempDir() + "qxoverlay_test_" + std::to_string(getpid()) + ".log";
}

// Starts a program with extra environment entries and its output going to
// the log; returns its pid or -1.
pid_t start(std::vector<std::string> args, std::vector<std::string> env = {},
            posix_spawn_file_actions_t *more = nullptr)
{
    posix_spawn_file_actions_t own;
    posix_spawn_file_actions_t *actions = more ? more : &own;
    if (!more)
        posix_spawn_file_actions_init(&own);
    const std::string log = logPath();
    posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(actions, 1, 2);
    std::vector<std::string> envs = env;
    for (char **e = environ; *e; ++e)
        envs.emplace_back(*e);
    std::vector<char *> argv, envp;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    int failed = posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data());
    if (!more)
        posix_spawn_file_actions_destroy(&own);
    return failed ? -1 : pid;
}

// Runs a program to its end; its exit code, or -1.
int run(std::vector<std::string> args, std::vector<std::string> env = {})
{
    pid_t pid = start(std::move(args), std::move(env));
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status;
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// Stops its process on every way out of the test, failed assertions too, so
// no server or viewer outlives it.
struct Process {
    pid_t pid = -1;
    ~Process() { stop(pid); }
};

std::string readLog()
{
    std::string text;
    if (FILE *f = std::fopen(logPath().c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

bool waitForFile(const std::string &path, std::chrono::milliseconds limit)
{
    struct stat st;
    for (auto t = 0ms; t < limit; t += 100ms) {
        if (stat(path.c_str(), &st) == 0 && st.st_size > 0)
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// An Xvfb on a display it picks itself (-displayfd); the display name or "".
std::string startXvfb(pid_t &pid, const std::vector<std::string> &env)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    pid = start({"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"}, env,
                &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    char c;
    while (pid > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return "";
    // Ready once a client can talk to it.
    const std::vector<std::string> client = {"DISPLAY=:" + number};
    for (int i = 0; i < 100; ++i) {
        if (run({"xdotool", "getmouselocation"}, client) == 0)
            return ":" + number;
        std::this_thread::sleep_for(100ms);
    }
    return "";
}

struct Rgb {
    int r, g, b;
};

Rgb pixel(const QxImage *img, int x, int y)
{
    const int n = img->imageType / 8;
    const uint8_t *p = img->data.ptr + size_t(y) * size_t(img->pitch) + size_t(x) * size_t(n);
    return {p[2], p[1], p[0]};
}

bool magentaNear(const QxImage *img, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            Rgb c = pixel(img, x + dx, y + dy);
            if (c.r > 200 && c.g < 90 && c.b > 200)
                return true;
        }
    return false;
}

// A viewer under its own Xvfb, its window found; skips the test when the
// tools or the server are missing.  Names of this run only: suites of
// several checkouts may run at once.
struct ViewerRun {
    Process xvfb, viewer;
    std::string dir, state, shot, id;
    std::vector<std::string> env;

    // Starts the viewer with --state, --screenshot and the extra arguments.
    // Sets id, or leaves it empty after a failure or skip.
    void launch(const std::string &name, std::vector<std::string> extra)
    {
        if (!onPath("Xvfb") || !onPath("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed: the viewer test needs both";
        std::remove(logPath().c_str());
        const std::string display = startXvfb(xvfb.pid, {});
        if (display.empty())
            GTEST_SKIP() << "no X server could be started (Xvfb failed): " << readLog();
        dir = ::testing::TempDir() + "qxoverlay_" + name + "_" + std::to_string(getpid());
        state = dir + "_state.bin";
        shot = dir + "_shot.png";
        std::remove(shot.c_str());
        env = {"DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0", "GDK_BACKEND=x11",
               "NO_AT_BRIDGE=1"};
        std::vector<std::string> args = {QXOVERLAY_BIN, "--state", state, "--screenshot", shot};
        args.insert(args.end(), extra.begin(), extra.end());
        viewer.pid = start(args, env);
        ASSERT_GT(viewer.pid, 0);

        // The window, once it is mapped.  A viewer that could not open the
        // display (exit 3; seen now and then on a loaded machine although
        // the server answers xdotool) is started again, twice at most.
        int restarts = 0;
        for (int i = 0; i < 300 && id.empty(); ++i) {
            int status = 0;
            if (waitpid(viewer.pid, &status, WNOHANG) == viewer.pid) {
                viewer.pid = -1;
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 3)
                    FAIL() << "the viewer stopped before its window appeared: " << readLog();
                if (++restarts > 2)
                    GTEST_SKIP() << "the viewer could not open the X display: " << readLog();
                std::this_thread::sleep_for(500ms);
                viewer.pid = start(args, env);
                ASSERT_GT(viewer.pid, 0);
                continue;
            }
            std::string out = dir + "_id.txt";
            std::string cmd = "xdotool search --onlyvisible --name '^qxoverlay$' > " + out;
            if (run({"sh", "-c", cmd}, env) == 0) {
                FILE *f = std::fopen(out.c_str(), "r");
                char buf[64] = {};
                if (f && std::fgets(buf, sizeof buf, f))
                    id = std::string(buf, strcspn(buf, "\n"));
                if (f)
                    std::fclose(f);
            }
            if (id.empty())
                std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(id.empty()) << "the viewer window did not appear: " << readLog();
    }

    void xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        EXPECT_EQ(run(args, env), 0);
        std::this_thread::sleep_for(150ms);
    }

    // A left-button drag through the given window points.
    void drag(std::initializer_list<std::pair<int, int>> path)
    {
        bool first = true;
        for (auto [x, y] : path) {
            xdo({"mousemove", "--window", id, std::to_string(x), std::to_string(y)});
            if (first)
                xdo({"mousedown", "1"});
            first = false;
        }
        xdo({"mouseup", "1"});
    }

    // Presses s and waits for the screenshot; then stops viewer and server.
    void saveAndStop()
    {
        xdo({"windowfocus", "--sync", id});
        xdo({"key", "--window", id, "s"});
        if (!waitForFile(shot, 3000ms)) {
            // Key events may not reach a window no manager focused: ask by
            // signal.
            std::fprintf(stderr, "the s key did not save; asking the viewer by SIGUSR1\n");
            kill(viewer.pid, SIGUSR1);
            waitForFile(shot, 5000ms);
        }
        std::this_thread::sleep_for(200ms);
        stop(viewer.pid);
        viewer.pid = -1;
        stop(xvfb.pid);
        xvfb.pid = -1;
    }

    void cleanUp(std::initializer_list<std::string> more = {})
    {
        if (getenv("QX_KEEP_VIEWER_FILES"))
            return;
        for (const std::string &f : {state, shot, dir + "_id.txt", logPath()})
            std::remove(f.c_str());
        for (const std::string &f : more)
            std::remove(f.c_str());
    }
};

} // namespace

TEST(Viewer, DragAndSaveUnderXvfb)
{
    ViewerRun v;
    std::remove((::testing::TempDir() + "qxoverlay_drag_" + std::to_string(getpid()) + "_state.bin")
                    .c_str());
    v.launch("drag", {});
    if (HasFatalFailure() || IsSkipped())
        return;
    const std::string &state = v.state, &shot = v.shot;

    // Drag the caliber (40, 40, 200, 140) by its grabber at (120, 90).
    v.drag({{120, 90}, {140, 100}, {170, 110}});
    v.saveAndStop();

    OverlayHost host;
    ASSERT_EQ(host.LoadFile(state.c_str()), 1) << readLog();
    ASSERT_EQ(host.Objects().size(), 1u);
    __qx_rect r = host.Objects()[0]->GetCtrlRect();
    EXPECT_EQ(r.left, 90);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 250);
    EXPECT_EQ(r.bottom, 160);
    // Saving says where it saved.
    EXPECT_NE(readLog().find("saved 1 control to "), std::string::npos) << readLog();

    QxImage *img = qxLoadImage(shot.c_str(), nullptr, 0);
    ASSERT_NE(img, nullptr);
    ASSERT_GE(img->width, 260);
    ASSERT_GE(img->height, 170);
    EXPECT_TRUE(magentaNear(img, 90, 120));  // the new left edge
    EXPECT_TRUE(magentaNear(img, 170, 160)); // the new bottom edge
    EXPECT_FALSE(magentaNear(img, 40, 120)); // the old left edge is gone
    Rgb bg = pixel(img, 20, 300);
    EXPECT_EQ(bg.r, 0x40);
    qxDestroyImage(img);
    v.cleanUp();
}

// A 200 x 120 caliber, larger than the rotation handle's 22 px reach: its
// handle lies inside the body and is still grabbed and turned.  The state
// file the viewer starts from is damaged: it is reported and left as it is,
// and saving goes beside it.  A drag far out of the window leaves the
// grabbed point on the window's edge.
TEST(Viewer, RotateByTheHandleUnderXvfb)
{
    ViewerRun v;
    const std::string base = ::testing::TempDir() + "qxoverlay_rotate_" + std::to_string(getpid());
    const std::string damaged = "not a state file";
    if (FILE *f = std::fopen((base + "_state.bin").c_str(), "wb")) {
        std::fwrite(damaged.data(), 1, damaged.size(), f);
        std::fclose(f);
    }
    std::remove((base + "_state.bin.new").c_str());
    v.launch("rotate", {"--rect", "100,100,300,220"});
    if (HasFatalFailure() || IsSkipped())
        return;
    EXPECT_NE(readLog().find("damaged"), std::string::npos) << readLog();

    // The handle sits 22 px right of the centre (200, 160); dragging it
    // straight below the centre turns the caliber by 90 degrees.
    v.drag({{222, 160}, {215, 200}, {200, 240}, {200, 260}});
    // Then the grabber at the centre out to the screen's top left corner,
    // past the window's (the window is placed inside the screen).
    v.xdo({"mousemove", "--window", v.id, "200", "160"});
    v.xdo({"mousedown", "1"});
    v.xdo({"mousemove", "--window", v.id, "100", "80"});
    v.xdo({"mousemove", "0", "0"});
    v.xdo({"mouseup", "1"});
    v.saveAndStop();

    // The damaged file is as it was; the controls went to STATE.new.
    std::string kept;
    if (FILE *f = std::fopen(v.state.c_str(), "rb")) {
        char buf[64];
        kept.assign(buf, std::fread(buf, 1, sizeof buf, f));
        std::fclose(f);
    }
    EXPECT_EQ(kept, damaged);
    const std::string saved = v.state + ".new";
    EXPECT_NE(readLog().find("saved 1 control to "), std::string::npos) << readLog();
    OverlayHost host;
    ASSERT_EQ(host.LoadFile(saved.c_str()), 1) << readLog();
    ASSERT_EQ(host.Objects().size(), 1u);
    CUCObj &cal = *host.Objects()[0];
    EXPECT_NEAR(cal.GetRotationAngle(), 90.0, 0.5);
    // Turning goes through whole display pixels, so the size and the centre
    // may move by one.
    const __qx_rect r = cal.GetCtrlRect();
    EXPECT_NEAR(r.right - r.left, 200, 1);
    EXPECT_NEAR(r.bottom - r.top, 120, 1);
    // The grabbed point (the centre, within the pixel or two the turn
    // moved it) stopped at the window's top left corner.
    EXPECT_NEAR((r.left + r.right) / 2.0, 0, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2.0, 0, 2);
    v.cleanUp({saved});
}
