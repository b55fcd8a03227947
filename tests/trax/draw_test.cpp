// Outlines drawn through the drawing library and checked on rendered pixels.
#include "trax_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Canvas {
    QxgContext *dc = qxgCreateContext(nullptr, 100, 100, QX_CONTEXT_RETAINED, 0);
    __g_pen_ pen{1, {255, 0, 255, 255}, QXG_PEN_SOLID};
    Img img{qxCreateImage(QIT_RGB, 100, 100)};

    Canvas() { qxgSelectPen(dc, &pen); }
    ~Canvas() { qxgDestroyContext(dc); }

    // Renders onto a white picture; true where the outline painted.
    void render()
    {
        std::memset(img->data.ptr, 255, static_cast<size_t>(img->size));
        qxgRenderToImage(dc, img.get(), 0);
    }
    bool inked(int x, int y) const
    {
        const uint8_t *p = img->data.ptr + y * img->pitch + x * 3;
        return p[1] < 128 && p[0] > 128; // magenta: green low, blue high
    }
};

} // namespace

TEST(TraxDraw, LineAndAlignment)
{
    Canvas cv;
    Cut line = makeCut(QCT_LINE); // (11, 30) -> (69, 30)
    QxgStroke *h = qctDraw(line.get(), cv.dc, nullptr);
    ASSERT_TRUE(h);
    cv.render();
    EXPECT_TRUE(cv.inked(11, 30));
    EXPECT_TRUE(cv.inked(69, 30));
    EXPECT_FALSE(cv.inked(70, 30));
    EXPECT_FALSE(cv.inked(40, 32));

    // The same piece, moved by the enabled y offset.
    qctSetAlignOffset(line.get(), 7, 5);
    qctSetAlignType(line.get(), QCT_ALIGN_OFFSET_Y);
    EXPECT_EQ(qctDraw(line.get(), cv.dc, h), h);
    EXPECT_EQ(qxgGetPieceCount(cv.dc), 1);
    cv.render();
    EXPECT_FALSE(cv.inked(40, 30));
    EXPECT_TRUE(cv.inked(11, 35));
    EXPECT_FALSE(cv.inked(75, 35));
}

TEST(TraxDraw, RedrawingReusesThePieces)
{
    for (int32_t type = 0; type < 14; ++type) {
        SCOPED_TRACE(type);
        Canvas cv;
        Cut c = makeCut(type);
        QxgStroke *h = qctDraw(c.get(), cv.dc, nullptr);
        ASSERT_TRUE(h);
        int32_t pieces = qxgGetPieceCount(cv.dc);
        EXPECT_GE(pieces, 1);
        qctMove(c.get(), 4, 4);
        h = qctDraw(c.get(), cv.dc, h);
        ASSERT_TRUE(h);
        EXPECT_EQ(qxgGetPieceCount(cv.dc), pieces);
        cv.render();
        // Something of the outline shows near the moved map's first item.
        const QxPathItem *it = qctGetCount(c.get()) ? &item(c.get(), 0, 0) : nullptr;
        if (it && type != QCT_POINT && type != QCT_SPOKE && type != QCT_BULLSEYE &&
            type != QCT_ARCH) {
            int x = static_cast<int>(it->x), y = static_cast<int>(it->y);
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    near |= cv.inked(x + dx, y + dy);
            EXPECT_TRUE(near) << x << "," << y;
        }
    }
}

TEST(TraxDraw, ShapesOnPixels)
{
    Canvas cv;
    Cut circle = makeCut(QCT_CIRCLE); // (30, 30) radius 15
    qctDraw(circle.get(), cv.dc, nullptr);
    Cut point = makeCut(QCT_POINT); // cross of +-11 and a circle of 7 at (15, 15)
    qctMove(point.get(), 60, 0);    // (75, 15)
    qctDraw(point.get(), cv.dc, nullptr);
    cv.render();
    EXPECT_TRUE(cv.inked(45, 30));
    EXPECT_TRUE(cv.inked(30, 15));
    EXPECT_FALSE(cv.inked(30, 30));
    EXPECT_TRUE(cv.inked(64, 15));
    EXPECT_TRUE(cv.inked(75, 26));
    EXPECT_TRUE(cv.inked(82, 15));
    EXPECT_FALSE(cv.inked(78, 18));

    // A bull's-eye of three rings: radii 12, 18 and 25 about (30, 70).
    Canvas rings;
    Cut eye = makeCut(QCT_BULLSEYE);
    qctSetGeometry(eye.get(), 1, 70);
    qctDraw(eye.get(), rings.dc, nullptr);
    rings.render();
    for (int r : {12, 18, 25})
        EXPECT_TRUE(rings.inked(30 + r, 70)) << r;
    EXPECT_FALSE(rings.inked(30 + 15, 70));
    EXPECT_EQ(qxgGetPieceCount(rings.dc), 3);

    // A turned rectangle outline through the alignment rotation.
    Canvas sq;
    Cut box = makeCut(QCT_SQUARE);
    double g[] = {20, 20, 60, 40, 0};
    for (int i = 0; i < 5; ++i)
        qctSetGeometry(box.get(), i, g[i]);
    qctUpdateMap(box.get());
    qctAlign(box.get(), 0, 0, 40, 30, 90, 4);
    qctSetAlignType(box.get(), QCT_ALIGN_ROTATE);
    qctDraw(box.get(), sq.dc, nullptr);
    sq.render();
    // Upright now: x 30 .. 50, y 10 .. 50.
    EXPECT_TRUE(sq.inked(30, 30));
    EXPECT_TRUE(sq.inked(40, 10));
    EXPECT_FALSE(sq.inked(20, 30));
    EXPECT_FALSE(sq.inked(40, 20));
}

TEST(TraxDraw, VertexShapesWithFewVertices)
{
    Canvas cv;
    Cut poly = makeCut(QCT_POLYLINE);
    qctSetGeometry(poly.get(), -1, 3); // unchanged (same count)
    QxgStroke *h = qctDraw(poly.get(), cv.dc, nullptr);
    EXPECT_EQ(qxgGetPieceCount(cv.dc), 2);

    // One vertex: a point; the piece count shrinks and the old lines go.
    qctSetGeometry(poly.get(), -1, 1.5);
    qctSetGeometry(poly.get(), 0, 50);
    qctSetGeometry(poly.get(), 1, 60);
    h = qctDraw(poly.get(), cv.dc, h);
    ASSERT_TRUE(h);
    EXPECT_EQ(qxgGetPieceCount(cv.dc), 1);
    cv.render();
    EXPECT_TRUE(cv.inked(50, 60));
    EXPECT_FALSE(cv.inked(40, 55));

    // A polygon of two vertices draws there and back.
    Canvas two;
    Cut pg = makeCut(QCT_ANYSEG);
    QxgStroke *hp = qctDraw(pg.get(), two.dc, nullptr);
    ASSERT_TRUE(hp);
    EXPECT_EQ(qxgGetPieceCount(two.dc), 1);
    qctSetGeometry(pg.get(), -1, 6);
    hp = qctDraw(pg.get(), two.dc, hp);
    EXPECT_EQ(qxgGetPieceCount(two.dc), 3);

    // No context: the handle comes back unchanged.
    EXPECT_EQ(qctDraw(pg.get(), nullptr, hp), hp);
}
