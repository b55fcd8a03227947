/*
 * Checks the window record helpers, contexts bound to a window, and layer coordinate conversion.
 * The record tests set client size, cursor position and cursor shape through the qxw calls and
 * read them back, null records included. A context made on a window takes its client size and
 * calls the hook from qxwSetInvalidate after each change. The layer tests give layers an offset
 * and a zoom and convert points and rectangles in both directions.
 */
#include "canvo_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// param is the vector handed to qxwSetInvalidate; each call appends whether dirty was null, that
// is, whether the whole window was asked for.
void countRepaints(QxWindow *, const __qx_rect *dirty, void *param)
{
    static_cast<std::vector<bool> *>(param)->push_back(dirty == nullptr);
}

} // namespace

TEST(CanvoWindow, RecordCarriesWhatTheHostSets)
{
    QxWindow w;
    ASSERT_EQ(qxwInitWindow(&w, 320, 200), &w);
    __qx_rect rc = qxwGetClientRect(&w);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.right, 320);
    EXPECT_EQ(rc.bottom, 200);
    qxwSetCursorPos(&w, 17, -3);
    EXPECT_EQ(qxwGetCursorPos(&w).x, 17);
    EXPECT_EQ(qxwGetCursorPos(&w).y, -3);
    // Setting a shape returns the previous one; a fresh record starts with the arrow.
    EXPECT_EQ(qxwSetCursorShape(&w, QXW_CURSOR_SIZEALL), QXW_CURSOR_ARROW);
    EXPECT_EQ(qxwSetCursorShape(&w, QXW_CURSOR_HAND), QXW_CURSOR_SIZEALL);
    // A negative width is stored as 0, while the height is taken as given.
    qxwSetClientSize(&w, -5, 40);
    EXPECT_EQ(w.width, 0);
    EXPECT_EQ(w.height, 40);

    // Null records are harmless.
    EXPECT_EQ(qxwInitWindow(nullptr, 1, 1), nullptr);
    // A null record gives an all-zero rectangle, and shape -1.
    EXPECT_EQ(qxwGetClientRect(nullptr).right, 0);
    EXPECT_EQ(qxwSetCursorShape(nullptr, 1), -1);
    qxwInvalidate(nullptr, nullptr);
}

TEST(CanvoWindow, ContextTakesClientSizeAndAsksForRepaints)
{
    QxWindow w;
    qxwInitWindow(&w, 64, 48);
    std::vector<bool> repaints;
    qxwSetInvalidate(&w, countRepaints, &repaints);
    // Width 0 and height -1 make the context take the window's client size, 64 by 48.
    Context c(qxgCreateContext(&w, 0, -1, QX_CONTEXT_RETAINED, 0));
    ASSERT_TRUE(c);
    EXPECT_EQ(qxgGetWindow(c.get()), &w);
    EXPECT_EQ(qxgGetCanvasSize(c.get()).width, 64);
    EXPECT_EQ(qxgGetCanvasSize(c.get()).height, 48);

    QxgStroke *h = qxgDrawLine(c.get(), 0, 0, 5, 5, nullptr);
    qxgErase(c.get(), h, 0, 0);
    qxgClear(c.get(), 0, 0);
    // Drawing, hiding and clearing each ask for one repaint.
    EXPECT_EQ(repaints.size(), 3u);

    Context own(qxgCreateContext(nullptr, 30, 20, QX_CONTEXT_RETAINED, 0));
    ASSERT_TRUE(own);
    EXPECT_EQ(qxgGetCanvasSize(own.get()).width, 30);
    EXPECT_EQ(qxgCreateContext(&w, 1, 1, static_cast<QX_CONTEXT_TYPE>(3), 0), nullptr);
}

TEST(CanvoLayers, ConversionsAreInverse)
{
    Context c(qxgCreateContext(nullptr, 100, 100, QX_CONTEXT_RETAINED, 0));
    ASSERT_EQ(qxgSetLayerTransform(c.get(), 2, 10, -5, 2.5), 1);
    ASSERT_EQ(qxgSetLayerTransform(c.get(), 3, -7, 3, 0.4), 1);
    // Above zoom 1 distinct canvas points stay distinct on display, so each maps back exactly;
    // below 1 only display points survive the round trip.
    for (int y = -20; y <= 20; y += 3)
        for (int x = -20; x <= 20; x += 3) {
            __qx_point_ p{x, y};
            // Zoom above 1: canvas -> display -> canvas is exact.
            __qx_point_ d = qxgConvertPointToDisplayEx(c.get(), 2, p);
            __qx_point_ back = qxgConvertPointToCanvasEx(c.get(), 2, d);
            EXPECT_EQ(back.x, x);
            EXPECT_EQ(back.y, y);
            // Zoom below 1: display -> canvas -> display is exact.
            __qx_point_ cv = qxgConvertPointToCanvasEx(c.get(), 3, p);
            __qx_point_ again = qxgConvertPointToDisplayEx(c.get(), 3, cv);
            EXPECT_EQ(again.x, x);
            EXPECT_EQ(again.y, y);
            // A layer never set is the identity.
            EXPECT_EQ(qxgConvertPointToDisplayEx(c.get(), 9, p).x, x);
        }
    // On layer 2, 4 × 2.5 + 10 = 20 and 2 × 2.5 − 5 = 0.
    __qx_point_ d = qxgConvertPointToDisplayEx(c.get(), 2, {4, 2});
    EXPECT_EQ(d.x, 20);
    EXPECT_EQ(d.y, 0);

    // The current layer drives the short form; rectangles come back normalised.
    EXPECT_EQ(qxgSetCurrentLayer(c.get(), 2), 0);
    EXPECT_EQ(qxgConvertPointToDisplay(c.get(), {4, 2}).x, 20);
    ASSERT_EQ(qxgSetLayerTransform(c.get(), 4, 0, 0, 0.5), 1);
    // x 4 maps to 20 and 0 to 10, and y 6 maps to 10 and 2 to 0; the corners are then swapped so
    // that left ≤ right and top ≤ bottom.
    __qx_rect r = qxgConvertRectToDisplayEx(c.get(), 2, {4, 6, 0, 2});
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 10);
    __qx_rect rc = qxgConvertRectToCanvasEx(c.get(), 2, r);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.bottom, 6);

    // Refused transforms change nothing.
    double nan = std::numeric_limits<double>::quiet_NaN();
    // Zoom 0, a NaN offset and a negative zoom are each refused with 0.
    EXPECT_EQ(qxgSetLayerTransform(c.get(), 2, 0, 0, 0), 0);
    EXPECT_EQ(qxgSetLayerTransform(c.get(), 2, nan, 0, 1), 0);
    EXPECT_EQ(qxgSetLayerTransform(c.get(), 2, 0, 0, -1), 0);
    double zoom = 0;
    qxgGetLayerTransform(c.get(), 2, nullptr, nullptr, &zoom);
    EXPECT_EQ(zoom, 2.5);
    // Far points saturate rather than wrap.
    EXPECT_EQ(qxgConvertPointToDisplayEx(c.get(), 2, {INT32_MAX, INT32_MIN}).x, INT32_MAX);
    EXPECT_EQ(qxgConvertPointToDisplayEx(c.get(), 2, {INT32_MAX, INT32_MIN}).y, INT32_MIN);
}
