// fixture.h - an off-screen window with a host delegate bound to it, and
// reading back what the context renders.
#ifndef QX_TEST_GIZMO_FIXTURE_H
#define QX_TEST_GIZMO_FIXTURE_H

#include "../../apps/qxoverlay/host.h"

#include <qx/pixo.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Reaches the protected parts of a control for the tests.
template <typename T> struct Open : T {
    using T::m_dAngle;
    using T::m_nChanged;
    using T::m_nState;
    using T::m_rcCtrl;
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream &operator<<(std::ostream &os, const Rgb &c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class Canvas : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 240;

    void SetUp() override
    {
        qxwInitWindow(&window, kWidth, kHeight);
        ASSERT_EQ(host.Create(&window, QX_CONTEXT_RETAINED, 0, 0), 1);
        qxgClear(host.GetDC(), 0xFFFFFFFFu, 0); // white background
    }

    void TearDown() override { qxDestroyImage(frame); }

    // Renders the context over its white background.
    void render()
    {
        if (!frame)
            frame = qxCreateImage(QIT_RGB, kWidth, kHeight);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(qxgRenderToImage(host.GetDC(), frame, 1), 1);
    }

    Rgb at(int x, int y) const
    {
        const uint8_t *p = frame->data.ptr + size_t(y) * size_t(frame->pitch) + size_t(x) * 3;
        return {p[2], p[1], p[0]};
    }

    bool isWhite(int x, int y) const { return at(x, y) == Rgb{255, 255, 255}; }

    // Whether some pixel within radius of (x, y) is close to colour.
    bool near(int x, int y, Rgb c, int radius = 1, int tolerance = 40) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= kWidth || py >= kHeight)
                    continue;
                Rgb v = at(px, py);
                if (std::abs(v.r - c.r) <= tolerance && std::abs(v.g - c.g) <= tolerance &&
                    std::abs(v.b - c.b) <= tolerance)
                    return true;
            }
        return false;
    }

    // A host drag: press, one move, release.
    void drag(__qx_point_ from, __qx_point_ to)
    {
        host.TrackMouse(WM_LBUTTONDOWN, MK_LBUTTON, from);
        host.TrackMouse(WM_MOUSEMOVE, MK_LBUTTON, to);
        host.TrackMouse(WM_LBUTTONUP, 0, to);
    }

    QxWindow window;
    OverlayHost host;
    QxImage *frame = nullptr;
};

#endif
