// marks.cpp - CLeadMark (corner handles and grabbers), CRotatorMark (the
// rotation handle) and CSketchMark (rubber bands): transient pieces that
// each mark remembers so it can erase them before the next mouse move.
#include "gizmo_internal.h"

#include <cstdlib>
#include <cstring>

using namespace qx::gizmo;

namespace {

// The handles are pointers: the store's elements are pointer-sized.
QxCluster *newHandleStore() noexcept
{
    // Each element holds one stroke pointer.
    return qxCreateClusterEx(static_cast<int32_t>(sizeof(QxgStroke *)), -1, nullptr);
}

// Erases (when asked) and forgets every handle of a store.
void eraseStore(QxCluster *store, QxgContext *dc, int bErase) noexcept
{
    if (!store)
        return;
    // Pieces are erased only when asked, with a context and a non-empty store. The store is
    // cleared either way, so Erase(0) just forgets them.
    if (!qclIsEmpty(store) && bErase && dc) {
        QxClusterReader cr;
        if (qxdBeginRead_(store, &cr, 0)) {
            while (void *elem = qclReadElem(&cr)) {
                QxgStroke *piece;
                // The element's bytes hold the pointer value; memcpy reads it without assuming the
                // element is aligned as a pointer.
                std::memcpy(&piece, elem, sizeof piece);
                qxgErase(dc, piece, -1, 0);
            }
            qxdEndRead_(store, &cr);
        }
    }
    qclClear(store);
}

// Makes the store on first use; false when it cannot be had.
bool haveStore(QxCluster *&store) noexcept
{
    // The store is made lazily, so a repeated Create reuses the existing one.
    if (!store)
        store = newHandleStore();
    return store != nullptr;
}

// Erases what the store holds and frees it.
void dropStore(QxCluster *&store, QxgContext *dc) noexcept
{
    if (!store)
        return;
    // The pieces are erased before the store is freed.
    eraseStore(store, dc, 1);
    qxDestroyCluster(store);
    store = nullptr;
}

void keepHandle(QxCluster *store, QxgStroke *piece) noexcept
{
    QX_PRECONDITION(piece);
    // A null piece, such as a failed draw, is not stored.
    if (store && piece)
        qclAppend(store, &piece);
}

// The four corners of rect in the order the square and its turn use.
void squareCorners(const __qx_rect &r, __qx_point_ out[4]) noexcept
{
    out[0] = {r.left, r.top};
    out[1] = {r.right, r.top};
    out[2] = {r.right, r.bottom};
    out[3] = {r.left, r.bottom};
}

void turnAll(__qx_point_ *p, int n, __qx_point_ c, float angle) noexcept
{
    // A zero angle skips the rotation, so the integer points stay exact.
    if (angle != 0.0f)
        qxRotateVertex(p, n, c.x, c.y, angle);
}

} // namespace

/* ---- CLeadMark ---------------------------------------------------------- */

CLeadMark::CLeadMark() noexcept : m_cluster(nullptr), m_dc(nullptr), m_nLayer(0)
{
}

// Remembers the layer current at creation. Returns 0 with no context or when no store can be made.
int CLeadMark::Create(void *dc) noexcept
{
    m_dc = static_cast<QxgContext *>(dc);
    if (!m_dc)
        return 0;
    m_nLayer = qxgGetCurrentLayer(m_dc);
    return haveStore(m_cluster) ? 1 : 0;
}

void CLeadMark::Destroy() noexcept
{
    dropStore(m_cluster, m_dc);
    // With m_dc null, later Draw calls do nothing, and Erase only forgets.
    m_dc = nullptr;
}

void CLeadMark::Erase(int bErase) noexcept
{
    eraseStore(m_cluster, m_dc, bErase);
}

void CLeadMark::Prepare() noexcept
{
    // The handles from the previous draw must already be erased or forgotten.
    QX_PRECONDITION(qclIsEmpty(m_cluster));
}

void CLeadMark::Commit() noexcept
{
}

int CLeadMark::GetPieceCount() const noexcept
{
    return qclGetCount(m_cluster);
}

void CLeadMark::Keep(QxgStroke *piece) noexcept
{
    keepHandle(m_cluster, piece);
}

// kind 1 is a circle, 2 a right-pointing triangle, 3 a diamond, 4 an arrow, 5 a plus, 6 an X, and
// anything else a square. Every piece is kept in the store so Erase can remove it.
void CLeadMark::Draw(int kind, __qx_rect *rect, float angle, __g_pen_ *pen, __g_brush_ *brush,
                     int outlineOnly) noexcept
{
    if (!rect || !m_cluster || !m_dc)
        return;
    const __qx_rect r = *rect;
    // The sums are taken in 64 bits so left + right cannot overflow.
    const __qx_point_ c = {static_cast<int32_t>((int64_t{r.left} + r.right) / 2),
                           static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2)};
    __qx_point_ p[4];
    switch (kind) {
    case 1: DrawCircle(rect, pen, brush, outlineOnly); return;
    case 4: DrawArrow(rect, angle, pen, brush, outlineOnly); return;
    case 2:
        p[0] = {r.left, r.top};
        p[1] = {r.right, c.y};
        p[2] = {r.left, r.bottom};
        turnAll(p, 3, c, angle);
        DrawPolygon(p, 3, pen, brush, outlineOnly);
        return;
    case 3:
        p[0] = {c.x, r.top};
        p[1] = {r.right, c.y};
        p[2] = {c.x, r.bottom};
        p[3] = {r.left, c.y};
        // The diamond joins the square on the shared turn and polygon below.
        break;
    case 5:
        p[0] = {r.left, c.y};
        p[1] = {r.right, c.y};
        p[2] = {c.x, r.top};
        p[3] = {c.x, r.bottom};
        turnAll(p, 4, c, angle);
        DrawCross(p, pen);
        return;
    // Corners are paired as the two diagonals of the rectangle.
    case 6:
        p[0] = {r.left, r.top};
        p[1] = {r.right, r.bottom};
        p[2] = {r.left, r.bottom};
        p[3] = {r.right, r.top};
        turnAll(p, 4, c, angle);
        DrawCross(p, pen);
        return;
    default: squareCorners(r, p); break;
    }
    turnAll(p, 4, c, angle);
    DrawPolygon(p, 4, pen, brush, outlineOnly);
}

void CLeadMark::DrawCircle(__qx_rect *rect, __g_pen_ *pen, __g_brush_ *brush,
                           int outlineOnly) noexcept
{
    const __qx_rect r = *rect;
    int cx = static_cast<int>((int64_t{r.left} + r.right) / 2);
    int cy = static_cast<int>((int64_t{r.top} + r.bottom) / 2);
    int64_t rx = std::llabs(int64_t{r.left} - r.right) / 2;
    int64_t ry = std::llabs(int64_t{r.top} - r.bottom) / 2;
    // The radius is the larger half extent: a rect 6 wide and 4 high gives radius 3.
    int radius = static_cast<int>(rx > ry ? rx : ry);
    // The fill is drawn first and the outline over it; outlineOnly skips the fill.
    if (!outlineOnly) {
        // The brush goes back at the end of its block, before the pen is selected.
        BrushScope b(m_dc, brush);
        Keep(qxgDrawCircle(m_dc, cx, cy, radius, 1, nullptr));
    }
    PenScope s(m_dc, pen);
    Keep(qxgDrawCircle(m_dc, cx, cy, radius, 0, nullptr));
}

void CLeadMark::DrawPolygon(__qx_point_ *points, int n, __g_pen_ *pen, __g_brush_ *brush,
                            int outlineOnly) noexcept
{
    if (!outlineOnly) {
        BrushScope b(m_dc, brush);
        Keep(qxgDrawPolygon(m_dc, points, n, 1, nullptr));
    }
    PenScope s(m_dc, pen);
    Keep(qxgDrawPolygon(m_dc, points, n, 0, nullptr));
}

// A chevron (l, t), (r, cy), (l, b) notched at (l + 0.382 w, cy).
void CLeadMark::DrawArrow(__qx_rect *rect, float angle, __g_pen_ *pen, __g_brush_ *brush,
                          int outlineOnly) noexcept
{
    const __qx_rect r = *rect;
    // Half the width plus one. For left 0 and right 10, w = 6 and the notch sits at x =
    // trunc(2.292) = 2.
    const int64_t w = (int64_t{r.right} - r.left) / 2 + 1;
    QX_PRECONDITION(w > 0);
    if (w <= 0)
        return;
    const __qx_point_ c = {static_cast<int32_t>((int64_t{r.left} + r.right) / 2),
                           static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2)};
    const __qx_point_ notch = {truncI(r.left + 0.382 * static_cast<double>(w)), c.y};
    // The concave chevron is filled as two triangles that meet at the notch.
    __qx_point_ upper[3] = {{r.left, r.top}, {r.right, c.y}, notch};
    __qx_point_ lower[3] = {notch, {r.right, c.y}, {r.left, r.bottom}};
    // Five points so the polyline closes back on its first point.
    __qx_point_ outline[5] = {
        {r.left, r.top}, {r.right, c.y}, {r.left, r.bottom}, notch, {r.left, r.top}};
    turnAll(upper, 3, c, angle);
    turnAll(lower, 3, c, angle);
    turnAll(outline, 5, c, angle);
    if (!outlineOnly) {
        BrushScope b(m_dc, brush);
        Keep(qxgDrawPolygon(m_dc, upper, 3, 1, nullptr));
        Keep(qxgDrawPolygon(m_dc, lower, 3, 1, nullptr));
    }
    PenScope s(m_dc, pen);
    Keep(qxgDrawPolyline(m_dc, outline, 5, nullptr));
}

void CLeadMark::DrawCross(__qx_point_ *points, __g_pen_ *pen) noexcept
{
    PenScope s(m_dc, pen);
    Keep(qxgDrawSegments(m_dc, points, 4, nullptr));
}

/* ---- CRotatorMark ---------------------------------------------------------- */

CRotatorMark::CRotatorMark() noexcept
    : m_hLine(nullptr), m_hDisc(nullptr), m_hRing(nullptr), m_dc(nullptr)
{
}

int CRotatorMark::Create(void *dc) noexcept
{
    // Always reports success, even with a null context; Draw then does nothing.
    m_dc = static_cast<QxgContext *>(dc);
    return 1;
}

void CRotatorMark::Destroy() noexcept
{
    // The pieces are erased before the context is forgotten.
    Erase(1);
    m_dc = nullptr;
}

void CRotatorMark::Draw(__qx_point_ centre, double angle, int length, int size, __g_pen_ *pen,
                        __g_brush_ *brush) noexcept
{
    if (!m_dc)
        return;
    const __qx_point_ e = CUCObj::GetRotaterEndpos(centre, length, angle);
    // A black 1 px pen and a white brush are used when none is given.
    __g_pen_ black = {1, rgba(0, 0, 0), QXG_PEN_SOLID};
    __g_brush_ white = {QXG_BRUSH_SOLID, 0, rgba(255, 255, 255)};
    PenScope s(m_dc, pen ? pen : &black);
    // Passing the previous handle redraws the same piece rather than adding another.
    m_hLine = qxgDrawLine(m_dc, centre.x, centre.y, e.x, e.y, m_hLine);
    BrushScope b(m_dc, brush ? brush : &white);
    // Disc and ring share radius size / 2; the ring is drawn with the pen still selected.
    m_hDisc = qxgDrawCircle(m_dc, e.x, e.y, size / 2, 1, m_hDisc);
    m_hRing = qxgDrawCircle(m_dc, e.x, e.y, size / 2, 0, m_hRing);
}

void CRotatorMark::Erase(int bErase) noexcept
{
    // Every handle is cleared, even when not erased, so the next Draw makes fresh pieces.
    for (QxgStroke **h : {&m_hLine, &m_hDisc, &m_hRing}) {
        if (*h && bErase && m_dc)
            qxgErase(m_dc, *h, -1, 0);
        *h = nullptr;
    }
}

/* ---- CSketchMark ------------------------------------------------------------ */

CSketchMark::CSketchMark() noexcept
    : m_cluster(nullptr), m_dc(nullptr), m_penDefault{1, {0, 0, 0, 255}, 0}, m_nLayer(0)
{
}

int CSketchMark::Create(void *dc) noexcept
{
    m_dc = static_cast<QxgContext *>(dc);
    if (!m_dc)
        return 0;
    if (!haveStore(m_cluster))
        return 0;
    // Selecting none hands back the current pen, which goes straight back.
    __g_pen_ *current = qxgSelectPen(m_dc, nullptr);
    QX_PRECONDITION(current);
    if (current) {
        // Width and colour are kept, but the style is always solid.
        m_penDefault = {current->width, current->colour, QXG_PEN_SOLID};
        qxgSelectPen(m_dc, current);
    }
    m_nLayer = qxgGetCurrentLayer(m_dc);
    return 1;
}

void CSketchMark::Destroy() noexcept
{
    dropStore(m_cluster, m_dc);
    m_dc = nullptr;
}

void CSketchMark::Erase(int bErase) noexcept
{
    eraseStore(m_cluster, m_dc, bErase);
}

// Sketches lie above everything else while they are drawn.
void CSketchMark::Prepare() noexcept
{
    // Prepare remembers the layer, raises it to the sketch layer if it is lower, then erases the
    // previous sketch. Commit undoes only that raise, so each Prepare needs a Commit.
    if (!m_dc)
        return;
    m_nLayer = qxgGetCurrentLayer(m_dc);
    if (m_nLayer < QX_LAYER_SKETCH)
        qxgSetCurrentLayer(m_dc, QX_LAYER_SKETCH);
    Erase(1);
}

void CSketchMark::Commit() noexcept
{
    // m_nLayer is unchanged since Prepare, so this restores exactly when Prepare raised the layer.
    if (m_dc && m_nLayer < QX_LAYER_SKETCH)
        qxgSetCurrentLayer(m_dc, m_nLayer);
}

int CSketchMark::GetPieceCount() const noexcept
{
    return qclGetCount(m_cluster);
}

// Draws once with a copy of the pen and, for every primitive but the point,
// again with the inverted colour and the alternate dash.  The second pass
// changes the selected record itself: the context draws with its current
// content.
template <typename DrawFn> void CSketchMark::Twice(__g_pen_ *pen, bool second, DrawFn draw) noexcept
{
    if (!m_dc)
        return;
    // Drawing with a copy leaves the caller's pen untouched, even by the second pass.
    __g_pen_ copy = pen ? *pen : m_penDefault;
    PenScope s(m_dc, &copy);
    keepHandle(m_cluster, draw());
    if (!second)
        return;
    // Each channel is inverted: (0,129,255) becomes (255,126,0).
    copy.colour.r = static_cast<uint8_t>(255 - copy.colour.r);
    copy.colour.g = static_cast<uint8_t>(255 - copy.colour.g);
    copy.colour.b = static_cast<uint8_t>(255 - copy.colour.b);
    // The style is replaced whole, so the caller's style bits are dropped.
    copy.style = QXG_PEN_ALTERNATE | QXG_PEN_DASH;
    keepHandle(m_cluster, draw());
}

void CSketchMark::DrawPoint(__g_pen_ *pen, int x, int y) noexcept
{
    // A point is drawn once only.
    Twice(pen, false, [&] { return qxgDrawPoint(m_dc, x, y, nullptr); });
}

void CSketchMark::DrawLine(__g_pen_ *pen, int x0, int y0, int x1, int y1) noexcept
{
    Twice(pen, true, [&] { return qxgDrawLine(m_dc, x0, y0, x1, y1, nullptr); });
}

void CSketchMark::DrawArc(__g_pen_ *pen, int cx, int cy, int r, float start, float end) noexcept
{
    Twice(pen, true, [&] { return qxgDrawArc(m_dc, cx, cy, r, start, end, nullptr); });
}

void CSketchMark::DrawRect(__g_pen_ *pen, int l, int t, int r, int b) noexcept
{
    Twice(pen, true, [&] { return qxgDrawRect(m_dc, __qx_rect{l, t, r, b}, 0, nullptr); });
}

void CSketchMark::DrawEllipse(__g_pen_ *pen, int cx, int cy, int rx, int ry, float angle) noexcept
{
    Twice(pen, true, [&] { return qxgDrawEllipse(m_dc, cx, cy, rx, ry, angle, 0, nullptr); });
}

void CSketchMark::DrawCircle(__g_pen_ *pen, int cx, int cy, int r) noexcept
{
    Twice(pen, true, [&] { return qxgDrawCircle(m_dc, cx, cy, r, 0, nullptr); });
}

void CSketchMark::DrawPolyline(__g_pen_ *pen, __qx_point_ *points, int n) noexcept
{
    Twice(pen, true, [&] { return qxgDrawPolyline(m_dc, points, n, nullptr); });
}

void CSketchMark::DrawPolygon(__g_pen_ *pen, __qx_point_ *points, int n) noexcept
{
    // The fill flag is 0, so the polygon is outlined only.
    Twice(pen, true, [&] { return qxgDrawPolygon(m_dc, points, n, 0, nullptr); });
}
