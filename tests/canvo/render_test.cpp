/*
 * Renders retained contexts onto images and checks single pixels. Each test makes a context
 * without a window, selects a pen or brush by pointer, records pieces, and renders with
 * qxgRenderToImage onto an image filled white. It then reads pixels back through rgbAt, whose
 * bytes are blue first, and compares them with kMagenta, kGreen, black or white. The cases cover
 * when pen edits take effect, inclusive rectangle edges, layer order, hidden pieces, layer
 * transforms, arc direction, masks, RGBA, gray and binary targets, and a written PNG.
 */
#include "canvo_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

Context blank(int w = 40, int h = 30)
{
    return Context(qxgCreateContext(nullptr, w, h, QX_CONTEXT_RETAINED, 0));
}

// Images start white, so either colour at a pixel means a piece covered it.
const Rgb kMagenta{255, 0, 255};
const Rgb kGreen{0, 160, 0};

} // namespace

TEST(CanvoRender, PenChangesShowOnTheNextDrawOnly)
{
    Context c = blank();
    __g_pen_ pen{1, {255, 0, 255, 255}, QXG_PEN_SOLID};
    __g_pen_ *old = qxgSelectPen(c.get(), &pen);
    qxgDrawLine(c.get(), 2, 5, 30, 5, nullptr);
    // The pen is held by reference, so this edit reaches the second line only; the first keeps the
    // magenta it was drawn with.
    pen.colour = {0, 160, 0, 255}; // the caller edits the selected record
    qxgDrawLine(c.get(), 2, 12, 30, 12, nullptr);
    // The old pen goes back before pen leaves scope: c was declared first, so it outlives pen and
    // must not keep pointing at it.
    qxgSelectPen(c.get(), old);

    Image img = filledImage(QIT_RGB, 40, 30, 255);
    ASSERT_EQ(qxgRenderToImage(c.get(), img.get(), 0), 1);
    EXPECT_EQ(rgbAt(img.get(), 10, 5), kMagenta); // red byte is memory byte 2
    EXPECT_EQ(rgbAt(img.get(), 10, 12), kGreen);
    // At width 1 only rows 5 and 12 change, so rows 4 and 8 stay white.
    EXPECT_TRUE(isWhite(img.get(), 10, 4));
    EXPECT_TRUE(isWhite(img.get(), 10, 8));
    EXPECT_TRUE(isWhite(img.get(), 31, 5)); // ends at x = 30
}

TEST(CanvoRender, FilledAndOutlinedRectanglesAreInclusive)
{
    Context c = blank();
    __g_brush_ brush{QXG_BRUSH_SOLID, 0, {255, 0, 255, 255}};
    qxgSelectBrush(c.get(), &brush);
    // A non-zero fourth argument fills with the brush; the rectangle is left, top, right, bottom
    // with both corners inside, so x 3..8 and y 4..10 turn magenta.
    qxgDrawRect(c.get(), {3, 4, 8, 10}, 1, nullptr);
    // Zero draws only the outline, with the default pen, which the checks below expect to be
    // black.
    qxgDrawRect(c.get(), {20, 4, 30, 10}, 0, nullptr);
    Image img = filledImage(QIT_RGB, 40, 30, 255);
    ASSERT_EQ(qxgRenderToImage(c.get(), img.get(), 0), 1);
    // The scan reaches past the right and bottom edges, so the white band around the fill is
    // checked too.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 12; ++x) {
            bool inside = x >= 3 && x <= 8 && y >= 4 && y <= 10;
            EXPECT_EQ(rgbAt(img.get(), x, y) == kMagenta, inside) << x << "," << y;
        }
    // The outline is black on the corner pixels' row and column, hollow inside.
    EXPECT_EQ(rgbAt(img.get(), 25, 4), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgbAt(img.get(), 30, 7), (Rgb{0, 0, 0}));
    EXPECT_TRUE(isWhite(img.get(), 25, 7));
    EXPECT_TRUE(isWhite(img.get(), 31, 7));
}

TEST(CanvoRender, HiddenPiecesAndLayers)
{
    Context c = blank();
    __g_brush_ top{QXG_BRUSH_SOLID, 0, {0, 160, 0, 255}};
    __g_brush_ bottom{QXG_BRUSH_SOLID, 0, {255, 0, 255, 255}};
    // Drawn first but on the higher layer: it ends up on top.
    qxgSetCurrentLayer(c.get(), 5);
    qxgSelectBrush(c.get(), &top);
    qxgDrawRect(c.get(), {0, 0, 9, 9}, 1, nullptr);
    qxgSetCurrentLayer(c.get(), 0);
    qxgSelectBrush(c.get(), &bottom);
    qxgDrawRect(c.get(), {5, 5, 14, 14}, 1, nullptr);
    QxgStroke *hidden = qxgDrawRect(c.get(), {20, 20, 25, 25}, 1, nullptr);
    // A third argument of 0 hides the piece but keeps it, so its handle stays valid for the show
    // and update below.
    qxgErase(c.get(), hidden, 0, 0);

    Image img = filledImage(QIT_RGB, 40, 30, 255);
    ASSERT_EQ(qxgRenderToImage(c.get(), img.get(), 0), 1);
    // (7, 7) lies in both rectangles and shows the layer-5 green, so the layer decides the order,
    // not the order of drawing.
    EXPECT_EQ(rgbAt(img.get(), 7, 7), kGreen);
    EXPECT_EQ(rgbAt(img.get(), 12, 12), kMagenta);
    EXPECT_TRUE(isWhite(img.get(), 22, 22));

    // Shown again; an update keeps it hidden or shown as it was.
    qxgErase(c.get(), hidden, 1, 0);
    // (26, 26) lay outside the old rectangle, so magenta there shows the updated piece was drawn
    // and stayed shown.
    qxgDrawRect(c.get(), {21, 21, 26, 26}, 1, hidden);
    ASSERT_EQ(qxgRenderToImage(c.get(), img.get(), 0), 1);
    EXPECT_EQ(rgbAt(img.get(), 26, 26), kMagenta);
}

TEST(CanvoRender, LayerTransformMovesAndZoomsShapes)
{
    Context c = blank();
    // Returns 1 when accepted; a display position is the canvas position times the zoom plus the
    // offset on each axis.
    ASSERT_EQ(qxgSetLayerTransform(c.get(), 1, 10, 5, 2), 1);
    qxgSetCurrentLayer(c.get(), 1);
    __g_pen_ pen{1, {255, 0, 255, 255}, QXG_PEN_SOLID};
    qxgSelectPen(c.get(), &pen);
    qxgDrawPoint(c.get(), 3, 4, nullptr);      // display (16, 13)
    qxgDrawLine(c.get(), 0, 8, 5, 8, nullptr); // display y 21, x 10..20
    Image img = filledImage(QIT_RGB, 40, 30, 255);
    ASSERT_EQ(qxgRenderToImage(c.get(), img.get(), 0), 1);
    EXPECT_EQ(rgbAt(img.get(), 16, 13), kMagenta);
    // A point stays one display pixel rather than growing with the zoom, and nothing lands at the
    // untransformed (3, 4).
    EXPECT_TRUE(isWhite(img.get(), 15, 13));
    EXPECT_TRUE(isWhite(img.get(), 3, 4));
    EXPECT_EQ(rgbAt(img.get(), 10, 21), kMagenta);
    EXPECT_EQ(rgbAt(img.get(), 20, 21), kMagenta);
    // Line widths are display pixels: the row above and below stay white.
    EXPECT_TRUE(isWhite(img.get(), 15, 20));
    EXPECT_TRUE(isWhite(img.get(), 15, 22));
}

TEST(CanvoRender, ArcsTurnFromStartTowardsPlusY)
{
    Context c = blank();
    __g_pen_ pen{1, {255, 0, 255, 255}, QXG_PEN_SOLID};
    qxgSelectPen(c.get(), &pen);
    // With centre (20, 15) and radius 10, the 45-degree point is about (20 + 7.07, 15 + 7.07) =
    // (27, 22), reached only by an arc turning from +x towards +y, down the image.
    qxgDrawArc(c.get(), 20, 15, 10, 0.0f, 90.0f, nullptr);
    Image img = filledImage(QIT_RGB, 40, 30, 255);
    ASSERT_EQ(qxgRenderToImage(c.get(), img.get(), 0), 1);
    EXPECT_FALSE(isWhite(img.get(), 27, 22)); // lower right quarter, 45 degrees
    EXPECT_TRUE(isWhite(img.get(), 27, 8));   // upper right quarter
    EXPECT_TRUE(isWhite(img.get(), 13, 22));
    EXPECT_TRUE(isWhite(img.get(), 20, 15)); // not filled
}

TEST(CanvoRender, MasksLandOnTheirPositionAndTurnAboutTheReference)
{
    // An L of three set bytes: (0, 0), (0, 1), (1, 1); reference at (0, 1).
    uint8_t bytes[8] = {1, 0, 0, 0, 1, 1, 0, 0};
    // Row 0 holds bytes {1, 0} and row 1, four bytes on at pitch 4, holds {1, 1}; the bytes past
    // width 2 are padding.
    QxMask m{};
    m.objKind = QX_KIND_MASK;
    m.width = 2;
    m.height = 2;
    m.pitch = 4;
    m.size = 8;
    m.data.ptr = bytes;
    m.referPos = {0, 1};
    Context c = blank();
    __g_brush_ brush{QXG_BRUSH_SOLID, 0, {255, 0, 255, 255}};
    qxgSelectBrush(c.get(), &brush);
    // The plain form puts mask pixel (0, 0) at (5, 6); the reference point does not shift it.
    qxgDrawMask(c.get(), &m, 5, 6, nullptr);
    // Turned by 90 degrees about (10 + 0, 20 + 1): (0, 0) goes to (11, 21),
    // (0, 1) stays at (10, 21), (1, 1) goes to (10, 22).
    qxgDrawMaskEx(c.get(), &m, 10.0f, 20.0f, 90.0f, nullptr);
    std::memset(bytes, 0, sizeof bytes); // the piece keeps its own copy

    Image img = filledImage(QIT_RGB, 40, 30, 255);
    ASSERT_EQ(qxgRenderToImage(c.get(), img.get(), 0), 1);
    EXPECT_EQ(rgbAt(img.get(), 5, 6), kMagenta);
    EXPECT_EQ(rgbAt(img.get(), 5, 7), kMagenta);
    EXPECT_EQ(rgbAt(img.get(), 6, 7), kMagenta);
    EXPECT_TRUE(isWhite(img.get(), 6, 6));
    EXPECT_TRUE(isWhite(img.get(), 7, 7));
    EXPECT_EQ(rgbAt(img.get(), 11, 21), kMagenta);
    EXPECT_EQ(rgbAt(img.get(), 10, 21), kMagenta);
    EXPECT_EQ(rgbAt(img.get(), 10, 22), kMagenta);
    // (11, 22) is where the unset pixel (1, 0) turns to, and (10, 20) lies outside the turned
    // shape.
    EXPECT_TRUE(isWhite(img.get(), 11, 22));
    EXPECT_TRUE(isWhite(img.get(), 10, 20));
}

TEST(CanvoRender, RgbaGrayAndBackground)
{
    Context c = blank(8, 8);
    __g_brush_ brush{QXG_BRUSH_SOLID, 0, {255, 0, 255, 255}};
    qxgSelectBrush(c.get(), &brush);
    qxgDrawRect(c.get(), {0, 0, 1, 1}, 1, nullptr);
    // The lower three bytes of the word give red 0x10, green 0x20 and blue 0x30, as the check of
    // pixel (0, 0) shows once the first rectangle is gone.
    qxgClear(c.get(), 0xFF102030u, 0); // removes the piece, sets the background
    qxgSelectBrush(c.get(), &brush);
    qxgDrawRect(c.get(), {2, 2, 3, 3}, 1, nullptr);

    Image rgba = filledImage(QIT_RGBA, 8, 8, 0);
    // The drawn pixel comes out blue, green, red, alpha as 255, 0, 255, 255.
    ASSERT_EQ(qxgRenderToImage(c.get(), rgba.get(), 1), 1);
    const uint8_t *p = rgba->data.ptr + 2 * rgba->pitch + 2 * 4;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(rgbAt(rgba.get(), 0, 0), (Rgb{0x10, 0x20, 0x30}));

    Image gray = filledImage(QIT_GRAY, 8, 8, 200);
    ASSERT_EQ(qxgRenderToImage(c.get(), gray.get(), 0), 1);
    // With last argument 0 the gray image keeps its fill 200 where nothing was drawn.
    EXPECT_EQ(gray->data.ptr[0], 200);
    // Magenta as gray (0.299 + 0.114) * 255.
    EXPECT_NEAR(gray->data.ptr[2 * gray->pitch + 2], 105, 1);

    Image bin = filledImage(QIT_BIN, 8, 8, 0);
    EXPECT_EQ(qxgRenderToImage(c.get(), bin.get(), 0), 0);
    EXPECT_EQ(qxgRenderToImage(c.get(), nullptr, 0), 0);
}

TEST(CanvoRender, WritesPng)
{
    Context c = blank(16, 9);
    // The clear that follows removes this line, so only the circle reaches the file.
    qxgDrawLine(c.get(), 0, 0, 15, 8, nullptr);
    qxgClear(c.get(), 0xFFFFFFFFu, 0);
    qxgDrawCircle(c.get(), 8, 4, 3, 0, nullptr);
    std::string path = "canvo_write_" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(qxgWritePng(c.get(), path.c_str(), 0, 0), 1);
    FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    unsigned char head[24] = {};
    // The first 24 bytes span the 8-byte signature and the IHDR chunk's length, type, width and
    // height.
    ASSERT_EQ(std::fread(head, 1, 24, f), 24u);
    std::fclose(f);
    std::remove(path.c_str());
    // Width and height are big-endian 4-byte fields at offsets 16 and 20, so small sizes sit in
    // bytes 19 and 23.
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[19], 16); // IHDR width
    EXPECT_EQ(head[23], 9);  // IHDR height

    // A missing directory, a null path and the 40000, 10 arguments each make the write return 0.
    EXPECT_EQ(qxgWritePng(c.get(), "/nonexistent-dir/x.png", 0, 0), 0);
    EXPECT_EQ(qxgWritePng(c.get(), nullptr, 0, 0), 0);
    EXPECT_EQ(qxgWritePng(c.get(), path.c_str(), 40000, 10), 0);
}
