// pieces.cpp - drawing pieces into a context, combining and splitting them,
// showing, hiding and removing them.
#include "canvo_internal.h"
#include "qx_guard.h"
#include "qx_rows.h"

#include <cstring>
#include <utility>

namespace {

using canvo::Kind;
using canvo::Piece;

// Puts the piece into the context: in place of the live piece `reuse`
// (keeping its handle, layer, order and visibility) or as a new piece on the
// current layer.  The pen and brush selected now are copied into it.
QxgStroke *store(QxgContext *c, QxgStroke *reuse, Piece &&p)
{
    // The pen and brush are copied by value here, so later changes to the selected pen or brush,
    // or freeing them, leave this piece as it is.
    p.pen = *c->pen;
    p.brush = *c->brush;
    Piece *old = canvo::find(c, reuse);
    uint64_t id;
    // A combined handle cannot be redrawn in place. Passing one makes a new piece and leaves the
    // group unchanged.
    if (old && old->kind != Kind::Group) {
        p.layer = old->layer;
        p.visible = old->visible;
        *old = std::move(p);
        // Replacing the piece in place keeps its map key, so the piece keeps its place in the
        // drawing order.
        id = canvo::idOf(reuse);
    } else {
        p.layer = c->layer;
        // Ids only grow, so a new piece sorts after every existing piece. No id is handed out
        // twice, even after qxgClear.
        id = c->nextId++;
        c->pieces.emplace(id, std::move(p));
    }
    canvo::invalidate(c);
    return canvo::handleOf(id);
}

// Runs a drawing step at the API boundary: null context or no memory gives
// null, nothing else escapes.
template <typename Build> QxgStroke *draw(QxgContext *c, QxgStroke *reuse, Build build) noexcept
{
    if (!c)
        return static_cast<QxgStroke *>(nullptr);
    // build fills a fresh piece, and store runs only if build returns normally.
    return qx::guarded(static_cast<QxgStroke *>(nullptr), [&] {
        Piece p;
        build(p);
        return store(c, reuse, std::move(p));
    });
}

Piece shape(Kind kind, std::initializer_list<double> v, bool fill = false)
{
    Piece p;
    p.kind = kind;
    p.fill = fill;
    int i = 0;
    // Callers pass at most five numbers, which fits within the six slots of v.
    for (double x : v)
        p.v[i++] = x;
    return p;
}

void copyPoints(Piece &p, Kind kind, const __qx_point_ *points, int32_t count)
{
    // A null list or a count of zero or less gives an empty Dummy piece. Such a piece is stored
    // but never painted.
    p.kind = points && count > 0 ? kind : Kind::Dummy;
    if (p.kind != Kind::Dummy)
        p.points.assign(points, points + count);
}

// A mask whose rows lie inside its block, as Cairo's A8 bytes: non-zero
// bytes opaque, or gray levels as coverage.  Too large or unusable masks
// leave the piece empty.
void copyMask(Piece &p, const QxMask *m)
{
    p.kind = Kind::Dummy;
    // Accepts only single-channel masks of at most 8-bit depth whose rows fit their block and
    // whose sides are no larger than 32767. Any other mask leaves the piece as Dummy.
    if (!m || !qx::rowsFit(reinterpret_cast<const QxMatrix *>(m), 1) || m->width > 32767 ||
        m->height > 32767 || QX_TYPE_DEPTH(m->dataType) > QX_DEPTH_S8 ||
        QX_TYPE_CHANNELS(m->dataType) != 1)
        return;
    canvo::MaskBits &b = p.mask;
    b.width = m->width;
    b.height = m->height;
    // Rows are padded to a multiple of 4 bytes: width 5 gives stride 8.
    b.stride = (m->width + 3) & ~3;
    // The padding bytes stay zero, so they are transparent.
    b.alpha.assign(static_cast<size_t>(b.stride) * b.height, 0);
    for (int32_t y = 0; y < m->height; ++y) {
        const uint8_t *src = m->data.ptr + static_cast<int64_t>(y) * m->pitch;
        uint8_t *dst = b.alpha.data() + static_cast<size_t>(y) * b.stride;
        // Gray levels are copied as coverage. Otherwise any non-zero byte becomes a fully opaque
        // 255.
        if (m->grayLevels)
            std::memcpy(dst, src, static_cast<size_t>(m->width));
        else
            for (int32_t x = 0; x < m->width; ++x)
                dst[x] = src[x] ? 255 : 0;
    }
    // The kind is set last, so a rejected mask leaves the kind as Dummy.
    p.kind = Kind::Mask;
}

// Removes a piece and, for a combined handle, the pieces it stands for.
void removePiece(QxgContext *c, uint64_t id)
{
    auto it = c->pieces.find(id);
    if (it == c->pieces.end())
        return;
    // The child list is moved out before the erase, because erasing destroys the record that holds
    // it. Ids that name no piece are ignored by erase.
    std::vector<uint64_t> children = std::move(it->second.children);
    c->pieces.erase(it);
    for (uint64_t child : children)
        c->pieces.erase(child);
}

} // namespace

extern "C" {

QX_API QxgStroke *qxgDrawLine(QxgContext *context, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) {
        // Integer coordinates are widened to double and stored in v as x0, y0, x1, y1.
        p = shape(Kind::Line, {1.0 * x0, 1.0 * y0, 1.0 * x1, 1.0 * y1});
    });
}

QX_API QxgStroke *qxgDrawCircle(QxgContext *context, int32_t cx, int32_t cy, int32_t radius,
                                int32_t fill, QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) {
        // v holds centre x, centre y and radius. Any non-zero fill value means filled.
        p = shape(Kind::Circle, {1.0 * cx, 1.0 * cy, 1.0 * radius}, fill);
    });
}

QX_API QxgStroke *qxgDrawArc(QxgContext *context, int32_t cx, int32_t cy, int32_t radius,
                             float start, float end, QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) {
        // v holds the centre, the radius, and then the start and end angles in degrees, kept as
        // given. Painting brings the angles into one turn.
        p = shape(Kind::Arc, {1.0 * cx, 1.0 * cy, 1.0 * radius, start, end});
    });
}

QX_API QxgStroke *qxgDrawEllipse(QxgContext *context, int32_t cx, int32_t cy, int32_t rx,
                                 int32_t ry, float angle, int32_t fill, QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) {
        // v holds the centre, the two radii and the turn angle in degrees.
        p = shape(Kind::Ellipse, {1.0 * cx, 1.0 * cy, 1.0 * rx, 1.0 * ry, angle}, fill);
    });
}

QX_API QxgStroke *qxgDrawPoint(QxgContext *context, int32_t x, int32_t y, QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) { p = shape(Kind::Point, {1.0 * x, 1.0 * y}); });
}

QX_API QxgStroke *qxgDrawRect(QxgContext *context, __qx_rect r, int32_t fill,
                              QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) {
        // The corners are stored as given, and painting draws from (left, top) to (right, bottom).
        p = shape(Kind::Rect, {1.0 * r.left, 1.0 * r.top, 1.0 * r.right, 1.0 * r.bottom}, fill);
    });
}

QX_API QxgStroke *qxgDrawPolygon(QxgContext *context, const __qx_point_ *points, int32_t count,
                                 int32_t fill, QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) {
        // fill is set before copyPoints, which does not change it.
        p.fill = fill != 0;
        copyPoints(p, Kind::Polygon, points, count);
    });
}

QX_API QxgStroke *qxgDrawPolyline(QxgContext *context, const __qx_point_ *points, int32_t count,
                                  QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) { copyPoints(p, Kind::Polyline, points, count); });
}

QX_API QxgStroke *qxgDrawSegments(QxgContext *context, const __qx_point_ *points, int32_t count,
                                  QxgStroke *piece) noexcept
{
    // An odd count drops the last point: 5 points give 2 segments, built from the first 4 points.
    return draw(context, piece,
                [&](Piece &p) { copyPoints(p, Kind::Segments, points, count / 2 * 2); });
}

QX_API QxgStroke *qxgDrawDummy(QxgContext *context, QxgStroke *piece) noexcept
{
    // Makes an empty piece that holds a handle and a place in the drawing order. It is never
    // painted, and it can later be redrawn in place as a real shape.
    return draw(context, piece, [](Piece &) {});
}

QX_API QxgStroke *qxgDrawMask(QxgContext *context, const QxMask *mask, int32_t x, int32_t y,
                              QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) {
        copyMask(p, mask);
        // v[0] and v[1] place mask pixel (0, 0). They are set even when the mask was rejected.
        p.v[0] = x;
        p.v[1] = y;
    });
}

QX_API QxgStroke *qxgDrawMaskEx(QxgContext *context, const QxMask *mask, float x, float y,
                                float angle, QxgStroke *piece) noexcept
{
    return draw(context, piece, [&](Piece &p) {
        copyMask(p, mask);
        p.v[0] = x;
        p.v[1] = y;
        p.v[2] = angle;
        // v[3] and v[4] are the reference position, in mask pixels, that the mask turns about. The
        // angle is in degrees.
        p.v[3] = mask ? mask->referPos.x : 0;
        p.v[4] = mask ? mask->referPos.y : 0;
    });
}

QX_API QxgStroke *qxgCombine(QxgContext *context, QxgStroke *const *pieces, int32_t count,
                             QxgStroke *previous) noexcept
{
    // A negative count, or a positive count with no list, is refused with null.
    if (!context || count < 0 || (count > 0 && !pieces))
        return static_cast<QxgStroke *>(nullptr);
    return qx::guarded(static_cast<QxgStroke *>(nullptr), [&] {
        // Combined handles inside the list stand for their pieces, so a
        // combined handle never holds another (and never itself).
        std::vector<uint64_t> ids;
        ids.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            Piece *p = canvo::find(context, pieces[i]);
            // A group in the list contributes its children, in order. A handle that names no live
            // piece is recorded as 0, an id that is never issued because ids start at 1.
            if (p && p->kind == Kind::Group)
                ids.insert(ids.end(), p->children.begin(), p->children.end());
            else
                ids.push_back(p ? canvo::idOf(pieces[i]) : 0);
        }
        Piece *group = canvo::find(context, previous);
        // If previous is an existing group, its children are replaced and its handle is kept. Any
        // other previous is ignored, and a new group is made on the current layer.
        if (group && group->kind == Kind::Group) {
            group->children = std::move(ids);
            return previous;
        }
        // There is no repaint here, because a group is never painted and its pieces are unchanged.
        Piece g;
        g.kind = Kind::Group;
        g.layer = context->layer;
        g.children = std::move(ids);
        uint64_t id = context->nextId++;
        context->pieces.emplace(id, std::move(g));
        return canvo::handleOf(id);
    });
}

QX_API int32_t qxgUncombine(QxgContext *context, QxgStroke *combined, QxgStroke **out,
                            int32_t count) noexcept
{
    // All count slots are cleared first, so entries past the group's children read null.
    if (out)
        for (int32_t i = 0; i < count; ++i)
            out[i] = nullptr;
    Piece *g = canvo::find(context, combined);
    if (!g || g->kind != Kind::Group)
        return 0;
    // The group record is erased, and its children become plain pieces again.
    std::vector<uint64_t> children = std::move(g->children);
    context->pieces.erase(canvo::idOf(combined));
    int32_t written = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        bool live = context->pieces.count(children[i]) != 0;
        // Children that fit in out are handed back. Those past count, or every child when out is
        // null, are removed. Example: with three children and count 2, two handles are written,
        // the third piece is erased, and 2 is returned.
        if (out && static_cast<int64_t>(i) < count) {
            out[i] = live ? canvo::handleOf(children[i]) : nullptr;
            // A child that was already removed is written as null but still counts toward the
            // result.
            written = static_cast<int32_t>(i) + 1;
        } else if (live) {
            context->pieces.erase(children[i]); // nobody holds it any more
            canvo::invalidate(context);
        }
    }
    return written;
}

QX_API void qxgErase(QxgContext *context, QxgStroke *piece, int32_t visible, int32_t) noexcept
{
    Piece *p = canvo::find(context, piece);
    if (!p)
        return;
    // A negative visible removes the piece, zero hides it, and a positive value shows it. The last
    // argument is ignored.
    if (visible < 0) {
        removePiece(context, canvo::idOf(piece));
    } else {
        p->visible = visible > 0;
        // A group shows or hides each of its live children along with itself.
        for (uint64_t child : p->children) {
            auto it = context->pieces.find(child);
            if (it != context->pieces.end())
                it->second.visible = visible > 0;
        }
    }
    canvo::invalidate(context);
}

QX_API int32_t qxgIsPiece(const QxgContext *context, const QxgStroke *piece) noexcept
{
    // Group handles count as pieces here, unlike in qxgGetPieceCount.
    return context && piece && context->pieces.count(canvo::idOf(piece)) ? 1 : 0;
}

QX_API int32_t qxgGetPieceCount(const QxgContext *context) noexcept
{
    if (!context)
        return 0;
    int32_t n = 0;
    for (const auto &[id, p] : context->pieces)
        n += p.kind != Kind::Group;
    return n;
}

QX_API void qxgClear(QxgContext *context, uint32_t colour, int32_t) noexcept
{
    if (!context)
        return;
    // Layer transforms, the selected pen and brush, and nextId are kept, so a handle from before
    // the clear never names a new piece.
    context->pieces.clear();
    context->background = colour;
    canvo::invalidate(context);
}

} // extern "C"
