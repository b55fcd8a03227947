// The marks: handle shapes checked on rendered pixels, the pieces they
// keep, erasing, the rotator's reused pieces and the sketch's two passes.
#include "fixture.h"

namespace {

// Shared styles: a solid black pen and a solid blue brush whose colour kBlue is what the rendered
// fills must show.
__g_pen_ blackPen = {1, {0, 0, 0, 255}, QXG_PEN_SOLID};
__g_brush_ blueBrush = {QXG_BRUSH_SOLID, 0, {0, 0, 255, 255}};
const Rgb kBlue = {0, 0, 255};

} // namespace

TEST_F(Canvas, LeadMarkShapes)
{
    CLeadMark *mark = host.GetExtenderMark();
    // Each case names a pixel that must come out near blue and one that must stay white, in or
    // beside the box (20, 20)-(40, 40); the upright square, for example, fills (30, 22) and leaves
    // (30, 18), two pixels above its top edge, white.
    struct Case {
        int kind;
        float angle;
        int filledX, filledY, emptyX, emptyY;
    } cases[] = {
        {0, 0, 30, 22, 30, 18},  // upright square
        {0, 45, 30, 18, 21, 21}, // turned: the corner region empties, the top grows
        {1, 0, 30, 22, 21, 21},  // circle of radius 10
        {2, 0, 23, 30, 37, 23},  // triangle pointing right
        {3, 0, 30, 25, 23, 23},  // diamond
        {4, 0, 34, 29, 21, 30},  // arrow: the notch at the left stays empty
    };
    for (const Case &c : cases) {
        // Erasing first keeps the pixels of the previous case's shape out of this render.
        mark->Erase(1);
        __qx_rect r = {20, 20, 40, 40};
        mark->Draw(c.kind, &r, c.angle, &blackPen, &blueBrush, 0);
        render();
        EXPECT_TRUE(near(c.filledX, c.filledY, kBlue, 0, 10)) << "kind " << c.kind;
        EXPECT_TRUE(isWhite(c.emptyX, c.emptyY)) << "kind " << c.kind;
    }
    // Crosses draw only lines.
    mark->Erase(1);
    __qx_rect r = {20, 20, 40, 40};
    mark->Draw(6, &r, 0, &blackPen, &blueBrush, 0);
    // A cross makes a single piece, the brush unused, where the filled kinds make two.
    EXPECT_EQ(mark->GetPieceCount(), 1);
    render();
    EXPECT_TRUE(near(25, 25, {0, 0, 0}, 0, 90));
    EXPECT_TRUE(isWhite(30, 22));
}

TEST_F(Canvas, LeadMarkPiecesAndErase)
{
    CLeadMark *mark = host.GetExtenderMark();
    __qx_rect r = {50, 50, 60, 60};
    struct Case {
        int kind, outlineOnly, pieces;
    } cases[] = {{0, 0, 2}, {0, 1, 1}, {1, 0, 2}, {4, 0, 3}, {4, 1, 1}, {5, 0, 1}};
    for (const Case &c : cases) {
        mark->Erase(1);
        mark->Draw(c.kind, &r, 0, &blackPen, &blueBrush, c.outlineOnly);
        EXPECT_EQ(mark->GetPieceCount(), c.pieces) << "kind " << c.kind;
    }
    mark->Erase(1);
    // Counting pieces on the context shows what really stays drawn, independent of what the mark
    // remembers.
    const int before = qxgGetPieceCount(host.GetDC());
    mark->Draw(0, &r, 0, &blackPen, &blueBrush, 0);
    EXPECT_EQ(qxgGetPieceCount(host.GetDC()), before + 2);
    mark->Erase(0); // forgets without erasing
    EXPECT_EQ(mark->GetPieceCount(), 0);
    EXPECT_EQ(qxgGetPieceCount(host.GetDC()), before + 2);
    // The two pieces forgotten by Erase(0) stay on the context; the two drawn now are removed by
    // Erase(1), so the count stays at before + 2.
    mark->Draw(0, &r, 0, &blackPen, &blueBrush, 0);
    mark->Erase(1);
    EXPECT_EQ(qxgGetPieceCount(host.GetDC()), before + 2);
    mark->Draw(0, nullptr, 0, nullptr, nullptr, 0); // no rectangle: nothing
    EXPECT_EQ(mark->GetPieceCount(), 0);
}

TEST_F(Canvas, RotatorReusesItsPieces)
{
    CRotatorMark *rot = host.GetRotatorMark();
    const int before = qxgGetPieceCount(host.GetDC());
    // The first draw makes three pieces even with null pen and brush; the second, turned by 90
    // degrees with real styles, reuses them, so the count does not grow.
    rot->Draw({100, 100}, 0, 40, 10, nullptr, nullptr);
    EXPECT_EQ(qxgGetPieceCount(host.GetDC()), before + 3);
    rot->Draw({100, 100}, 90, 40, 10, &blackPen, &blueBrush);
    EXPECT_EQ(qxgGetPieceCount(host.GetDC()), before + 3);
    render();
    EXPECT_TRUE(near(100, 140, kBlue, 1, 10)); // the disc at the end, below
    // Turned by 90 degrees the arm runs down from (100, 100): it is black at (100, 120) and white
    // 40 px to the right, where the unturned arm would lie.
    EXPECT_TRUE(near(100, 120, {0, 0, 0}, 1, 90));
    EXPECT_TRUE(isWhite(140, 100));
    rot->Erase(1);
    // Erase(1) removes all three reused pieces from the context.
    EXPECT_EQ(qxgGetPieceCount(host.GetDC()), before);
}

TEST_F(Canvas, SketchDrawsTwiceAndLiftsItsLayer)
{
    CSketchMark *sk = host.GetSketchMark();
    QxgContext *dc = host.GetDC();
    // Prepare lifts a lower current layer to 0x80000 and Commit later restores the one in use
    // before, here 5.
    qxgSetCurrentLayer(dc, 5);
    sk->Prepare();
    EXPECT_EQ(qxgGetCurrentLayer(dc), 0x80000);
    // A null pen is accepted; the line still yields two pieces, one for each pass.
    sk->DrawLine(nullptr, 10, 10, 100, 10);
    EXPECT_EQ(sk->GetPieceCount(), 2);
    sk->DrawPoint(nullptr, 5, 5);
    EXPECT_EQ(sk->GetPieceCount(), 3);
    __qx_point_ tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    sk->DrawPolygon(&blackPen, tri, 3);
    sk->DrawRect(&blackPen, 1, 2, 3, 4);
    sk->DrawCircle(&blackPen, 50, 50, 5);
    sk->DrawArc(&blackPen, 50, 50, 5, 0, 90);
    sk->DrawEllipse(&blackPen, 50, 50, 5, 3, 10);
    sk->DrawPolyline(&blackPen, tri, 3);
    // Each call adds two pieces except DrawPoint, which adds one: 2 + 1 + 6 × 2 = 15.
    EXPECT_EQ(sk->GetPieceCount(), 15);
    sk->Commit();
    EXPECT_EQ(qxgGetCurrentLayer(dc), 5);
    // Already above: Prepare leaves the layer and Commit does nothing.
    qxgSetCurrentLayer(dc, 0x90000);
    sk->Prepare();
    // The 15 pieces of the first round no longer count once Prepare has run again.
    EXPECT_EQ(sk->GetPieceCount(), 0);
    EXPECT_EQ(qxgGetCurrentLayer(dc), 0x90000);
    sk->Commit();
    EXPECT_EQ(qxgGetCurrentLayer(dc), 0x90000);
}
