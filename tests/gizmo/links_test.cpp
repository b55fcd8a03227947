// The indicator (hyperlink label) and the reactor's own behaviour.
#include "fixture.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// Polls up to 100 times at 50 ms intervals, about five seconds in all, because the opener's output
// may appear only after the click call returns; returns the whole file once it opens, or an empty
// string if it never appears, which then fails the caller's comparison.
std::string readWhenThere(const std::string &path)
{
    for (int i = 0; i < 100; ++i) {
        std::ifstream in(path);
        if (in) {
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

} // namespace

TEST(Indicater, HoverOnlyWithTheLinkStyle)
{
    CIndicater ind;
    ind.OnMouseEnter();
    EXPECT_EQ(ind.GetState(), 0);
    EXPECT_EQ(ind.GetChanged(), 0);
    // Only after the link style is added does entering set UST_HOVERED and raise UCC_HOVER; before
    // that, both the state and the change mask stay zero.
    ind.SetStyle(ind.GetStyle() | UCS_LINK);
    ind.OnMouseEnter();
    EXPECT_EQ(ind.GetState(), UST_HOVERED);
    EXPECT_TRUE(ind.GetChanged() & UCC_HOVER);
    ind.OnMouseLeave();
    EXPECT_EQ(ind.GetState(), 0);
    ind.EnableAnimation(1, nullptr);
    EXPECT_TRUE(ind.IsAnimationEnabled());
    ind.EnableAnimation(0, nullptr);
    EXPECT_FALSE(ind.IsAnimationEnabled());
    // The change mask is tested with a bit and, because the hover bit raised earlier may still be
    // set beside UCC_URL.
    ind.SetURLText("u");
    EXPECT_TRUE(ind.GetChanged() & UCC_URL);
}

TEST(Indicater, HandCursorOverTheLink)
{
    QxWindow w;
    qxwInitWindow(&w, 200, 100);
    CIndicater ind; // (16, 16, 116, 46)
    ind.SetSelectState(1);
    // (50, 30) lies inside the indicator's rectangle (16, 16, 116, 46), so the body hit applies;
    // (150, 30) later lies to its right.
    qxwSetCursorPos(&w, 50, 30);
    // Code 0, or no link: the base behaviour (a selected body: move cursor).
    EXPECT_EQ(ind.SetCursor(&w, 0, unsigned(HIT_BODY)), 1);
    EXPECT_EQ(w.cursorShape, QXW_CURSOR_SIZEALL);
    ind.SetStyle(ind.GetStyle() | UCS_LINK);
    // With the link style and a nonzero code, the hand cursor replaces the selected body's move
    // cursor.
    EXPECT_EQ(ind.SetCursor(&w, 1, unsigned(HIT_BODY)), 1);
    EXPECT_EQ(w.cursorShape, QXW_CURSOR_HAND);
    // Outside the rectangle SetCursor returns 0 and leaves the cursor untouched, which is why it
    // is set to the arrow first: an unchanged arrow then proves nothing was set.
    qxwSetCursorPos(&w, 150, 30);
    qxwSetCursorShape(&w, QXW_CURSOR_ARROW);
    EXPECT_EQ(ind.SetCursor(&w, 1, unsigned(HIT_BODY)), 0);
    EXPECT_EQ(w.cursorShape, QXW_CURSOR_ARROW);
}

TEST(Indicater, OpensTheUrlAsOneArgumentWithoutAShell)
{
    const std::string dir = ::testing::TempDir();
    const std::string out = dir + "qx_opened_url.txt";
    const std::string script = dir + "qx_fake_opener.sh";
    std::remove(out.c_str());
    {
        std::ofstream s(script);
        // The fake opener writes the argument count and the first argument to a temporary name and
        // then renames it, so readWhenThere never reads a half-written file.
        s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << ".tmp' && mv '" << out
          << ".tmp' '" << out << "'\n";
    }
    // The script must be executable for the indicator to start it as the opener.
    chmod(script.c_str(), 0700);
    qxSetUrlOpener(script.c_str());

    CIndicater ind;
    // The URL holds a space, a semicolon, & and $( ), so any word splitting or shell evaluation
    // would change the count from 1 or create /tmp/qx_pwned, which the stat check below catches.
    const char *url = "https://example.org/a b?x=1;touch /tmp/qx_pwned&y=$(id)";
    ind.SetURLText(url);
    EXPECT_EQ(ind.OpenURL(), 0); // no link style
    ind.SetStyle(ind.GetStyle() | UCS_LINK);
    ind.SetURLText("");
    EXPECT_EQ(ind.OpenURL(), 0); // no URL
    ind.SetURLText(url);
    // A click on a linked indicator with a URL opens it, so the file must read "1|" followed by
    // the URL unchanged.
    ind.OnMouseClick();
    EXPECT_EQ(readWhenThere(out), std::string("1|") + url);
    struct stat st;
    EXPECT_NE(stat("/tmp/qx_pwned", &st), 0);

    // An opener that cannot be started makes OpenURL return 0; the opener is then cleared before
    // the script is removed.
    qxSetUrlOpener("/nonexistent/opener");
    EXPECT_EQ(ind.OpenURL(), 0);
    qxSetUrlOpener(nullptr);
    std::remove(out.c_str());
    std::remove(script.c_str());
}

TEST(Reacter, BorderHotkeyAndHooks)
{
    CReacter r;
    EXPECT_TRUE(r.IsBorderVisible()); // style 0x83 carries the border bit
    r.SetBorder(0);
    EXPECT_FALSE(r.IsBorderVisible());
    // An exact comparison: turning the border off leaves UCC_BORDER as the only change bit.
    EXPECT_EQ(r.GetChanged(), UCC_BORDER);
    r.SetBorder(1);
    EXPECT_TRUE(r.IsBorderVisible());
    // The hotkey is read back as the unsigned value it was set to.
    r.SetHotkey(7);
    EXPECT_EQ(r.GetHotkey(), 7u);
    EXPECT_FALSE(r.IsFocused());
    // The hooks do nothing and change nothing.
    const int state = r.GetState(), style = r.GetStyle();
    r.OnSetFocus();
    r.OnKeyDown('A', 0);
    r.OnLButtonDown(MK_LBUTTON, 0);
    r.OnMouseEnter();
    EXPECT_EQ(r.GetState(), state);
    EXPECT_EQ(r.GetStyle(), style);
    EXPECT_EQ(r.MsgProc(WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(r.DrawBorder(nullptr, __qx_rect{0, 0, 1, 1}, nullptr), nullptr);
}

TEST(Caliber, CloneOfNothingIsNothing)
{
    FrameCaliber c;
    // Cloning from nullptr yields nullptr rather than a new object.
    EXPECT_EQ(c.Clone(nullptr), nullptr);
    // A plain control that claims the caliber's type is not copied from.
    struct Typed : CUCObj {
        void retype(int t) { m_objType = t; }
    } impostor;
    // The impostor is given the caliber's object type and ID 99, yet Clone hands back the source
    // pointer and the caliber keeps ID -1, so the type number alone does not make a source to copy
    // from.
    impostor.retype(5000);
    impostor.SetID(99);
    EXPECT_EQ(c.Clone(&impostor), &impostor);
    EXPECT_EQ(c.GetID(), -1);
}
