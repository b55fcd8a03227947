#include "canvo_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

Context blank()
{
    return Context(qxgCreateContext(nullptr, 40, 30, QX_CONTEXT_RETAINED, 0));
}

} // namespace

TEST(CanvoPieces, UpdatingThroughAHandleReplacesThePiece)
{
    Context c = blank();
    QxgStroke *a = qxgDrawLine(c.get(), 0, 0, 10, 0, nullptr);
    QxgStroke *b = qxgDrawCircle(c.get(), 5, 5, 3, 0, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(qxgDrawLine(c.get(), 0, 5, 10, 5, a), a);
    EXPECT_EQ(qxgDrawDummy(c.get(), b), b);
    EXPECT_EQ(qxgGetPieceCount(c.get()), 2);

    // A removed handle is stale: passing it makes a new piece.
    qxgErase(c.get(), a, -1, 0);
    EXPECT_FALSE(qxgIsPiece(c.get(), a));
    QxgStroke *n = qxgDrawPoint(c.get(), 1, 1, a);
    ASSERT_TRUE(n);
    EXPECT_NE(n, a);
    // Handles that were never issued, and handles of another context, too.
    QxgStroke *bogus = reinterpret_cast<QxgStroke *>(uintptr_t{0xDEADBEEF});
    EXPECT_NE(qxgDrawPoint(c.get(), 1, 1, bogus), bogus);
    qxgErase(c.get(), bogus, -1, 0);
    EXPECT_EQ(qxgGetPieceCount(c.get()), 3);
}

TEST(CanvoPieces, CombineAndUncombineKeepOrder)
{
    Context c = blank();
    QxgStroke *p[3] = {qxgDrawLine(c.get(), 0, 0, 1, 1, nullptr), qxgDrawDummy(c.get(), nullptr),
                       qxgDrawCircle(c.get(), 4, 4, 2, 1, nullptr)};
    QxgStroke *g = qxgCombine(c.get(), p, 3, nullptr);
    ASSERT_TRUE(g);
    EXPECT_EQ(qxgGetPieceCount(c.get()), 3); // a combined handle is no piece

    QxgStroke *out[3] = {};
    EXPECT_EQ(qxgUncombine(c.get(), g, out, 3), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], p[i]);
    // The split handle is dissolved; splitting it again gives nothing.
    EXPECT_FALSE(qxgIsPiece(c.get(), g));
    EXPECT_EQ(qxgUncombine(c.get(), g, out, 3), 0);
    EXPECT_EQ(out[0], nullptr);

    // Reusing the previous combined handle.
    QxgStroke *g2 = qxgCombine(c.get(), p, 3, nullptr);
    QxgStroke *rev[2] = {p[2], p[0]};
    EXPECT_EQ(qxgCombine(c.get(), rev, 2, g2), g2);
    QxgStroke *two[4] = {};
    EXPECT_EQ(qxgUncombine(c.get(), g2, two, 4), 2);
    EXPECT_EQ(two[0], p[2]);
    EXPECT_EQ(two[1], p[0]);
    EXPECT_EQ(two[2], nullptr);

    // A combined handle inside the list stands for its pieces: no nesting.
    QxgStroke *inner = qxgCombine(c.get(), p, 2, nullptr);
    QxgStroke *outer_in[2] = {inner, p[2]};
    QxgStroke *outer = qxgCombine(c.get(), outer_in, 2, nullptr);
    EXPECT_EQ(qxgUncombine(c.get(), outer, out, 3), 3);
    EXPECT_EQ(out[0], p[0]);
    EXPECT_EQ(out[2], p[2]);

    EXPECT_EQ(qxgCombine(c.get(), nullptr, 2, nullptr), nullptr);
    EXPECT_EQ(qxgCombine(c.get(), p, -1, nullptr), nullptr);
}

TEST(CanvoPieces, SplittingIntoFewerPlacesRemovesTheRest)
{
    // An outline that shrinks from five pieces to three must not leave the
    // two pieces nobody holds any more on the screen.
    Context c = blank();
    QxgStroke *p[5];
    for (int i = 0; i < 5; ++i)
        p[i] = qxgDrawCircle(c.get(), 20, 15, 2 + i, 0, nullptr);
    QxgStroke *g = qxgCombine(c.get(), p, 5, nullptr);
    QxgStroke *out[3];
    EXPECT_EQ(qxgUncombine(c.get(), g, out, 3), 3);
    EXPECT_EQ(qxgGetPieceCount(c.get()), 3);
    EXPECT_FALSE(qxgIsPiece(c.get(), p[3]));
    EXPECT_FALSE(qxgIsPiece(c.get(), p[4]));
}

TEST(CanvoPieces, EraseShowsHidesAndRemovesCombinedPieces)
{
    Context c = blank();
    QxgStroke *p[2] = {qxgDrawLine(c.get(), 0, 0, 1, 1, nullptr),
                       qxgDrawLine(c.get(), 2, 2, 3, 3, nullptr)};
    QxgStroke *g = qxgCombine(c.get(), p, 2, nullptr);
    qxgErase(c.get(), g, -1, 0);
    EXPECT_EQ(qxgGetPieceCount(c.get()), 0);
    EXPECT_FALSE(qxgIsPiece(c.get(), g));

    QxgStroke *x = qxgDrawLine(c.get(), 0, 0, 1, 1, nullptr);
    qxgClear(c.get(), 0xFF000000u, 0);
    EXPECT_FALSE(qxgIsPiece(c.get(), x));
}

TEST(CanvoPieces, PenAndBrushAreSelectedByReference)
{
    Context c = blank();
    __g_pen_ pen{3, {10, 20, 30, 255}, QXG_PEN_SOLID};
    __g_pen_ *old = qxgSelectPen(c.get(), &pen);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->width, 1);
    EXPECT_EQ(old->colour.a, 255);
    EXPECT_EQ(qxgSelectPen(c.get(), old), &pen);
    // Selecting none selects the context's own default and hands back the
    // previous record, so a caller can ask for the current pen.
    EXPECT_EQ(qxgSelectPen(c.get(), nullptr), old);
    __g_brush_ *b0 = qxgSelectBrush(c.get(), nullptr);
    ASSERT_TRUE(b0);
    EXPECT_EQ(b0->style, QXG_BRUSH_SOLID);
    EXPECT_EQ(qxgSelectPen(nullptr, &pen), nullptr);
}

TEST(CanvoPieces, NullContextAndBadArgumentsAreHarmless)
{
    __qx_point_ pts[3] = {{0, 0}, {5, 5}, {9, 0}};
    EXPECT_EQ(qxgDrawLine(nullptr, 0, 0, 1, 1, nullptr), nullptr);
    EXPECT_EQ(qxgDrawPolygon(nullptr, pts, 3, 1, nullptr), nullptr);
    EXPECT_EQ(qxgCombine(nullptr, nullptr, 0, nullptr), nullptr);
    QxgStroke *out[2] = {reinterpret_cast<QxgStroke *>(1), nullptr};
    EXPECT_EQ(qxgUncombine(nullptr, nullptr, out, 2), 0);
    EXPECT_EQ(out[0], nullptr);
    qxgErase(nullptr, nullptr, 1, 0);
    qxgClear(nullptr, 0, 0);
    EXPECT_EQ(qxgGetPieceCount(nullptr), 0);

    Context c = blank();
    // Empty point arrays and unusable masks still give a (drawing-nothing)
    // piece, never null.
    EXPECT_TRUE(qxgDrawPolygon(c.get(), nullptr, 3, 0, nullptr));
    EXPECT_TRUE(qxgDrawPolyline(c.get(), pts, 0, nullptr));
    EXPECT_TRUE(qxgDrawSegments(c.get(), pts, -4, nullptr));
    EXPECT_TRUE(qxgDrawMask(c.get(), nullptr, 0, 0, nullptr));
    QxMask bad{};
    bad.width = 4;
    bad.height = 4;
    bad.pitch = 4;
    bad.size = 8; // rows outside the block
    uint8_t bytes[8] = {};
    bad.data.ptr = bytes;
    EXPECT_TRUE(qxgDrawMask(c.get(), &bad, 0, 0, nullptr));
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(qxgDrawArc(c.get(), 5, 5, 4, nan, 1e30f, nullptr));
    EXPECT_TRUE(qxgDrawArc(c.get(), 5, 5, 4, -1e30f, 1e30f, nullptr));
    EXPECT_TRUE(qxgDrawEllipse(c.get(), 5, 5, 4, 3, nan, 1, nullptr));
    EXPECT_TRUE(qxgDrawMaskEx(c.get(), &bad, nan, 0, nan, nullptr));
    EXPECT_TRUE(qxgDrawCircle(c.get(), INT32_MAX, INT32_MIN, INT32_MAX, 1, nullptr));
    Image img = filledImage(QIT_RGB, 12, 12, 255);
    EXPECT_EQ(qxgRenderToImage(c.get(), img.get(), 0), 1);
}
