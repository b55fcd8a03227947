// canvo_internal.h - the context and piece records behind the drawing API.
#ifndef QX_CANVO_INTERNAL_H
#define QX_CANVO_INTERNAL_H

#include <qx/canvo.h>

#include <cstdint>
#include <map>
#include <vector>

namespace canvo {

enum class Kind : uint8_t {
    Dummy,
    Line,
    Circle,
    Arc,
    Ellipse,
    Point,
    Rect,
    Polygon,
    Polyline,
    Segments,
    Mask,
    Group,
};

// The bytes of a drawn mask as Cairo's A8 rows (stride bytes apart).
struct MaskBits {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    std::vector<uint8_t> alpha;
};

struct Piece {
    Kind kind = Kind::Dummy;
    bool visible = true;
    bool fill = false;
    int32_t layer = 0;
    __g_pen_ pen{};
    __g_brush_ brush{};
    double v[6] = {}; // shape numbers; their meaning depends on kind
    std::vector<__qx_point_> points;
    MaskBits mask;
    std::vector<uint64_t> children; // a combined handle's pieces, in order
};

struct Transform {
    double offsetX = 0;
    double offsetY = 0;
    double zoom = 1;
};

} // namespace canvo

struct QxgContext {
    QxWindow *window = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    __g_pen_ defaultPen{1, {0, 0, 0, 255}, QXG_PEN_SOLID};
    __g_brush_ defaultBrush{QXG_BRUSH_SOLID, 0, {255, 255, 255, 255}};
    __g_pen_ *pen = nullptr;
    __g_brush_ *brush = nullptr;
    int32_t layer = 0;
    uint32_t background = 0;
    uint64_t nextId = 1;
    std::map<int32_t, canvo::Transform> transforms;
    std::map<uint64_t, canvo::Piece> pieces; // by id: the drawing order
};

namespace canvo {

inline uint64_t idOf(const QxgStroke *h) noexcept
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
}

inline QxgStroke *handleOf(uint64_t id) noexcept
{
    return reinterpret_cast<QxgStroke *>(static_cast<uintptr_t>(id));
}

// The live piece a handle names, or null.
inline Piece *find(QxgContext *c, const QxgStroke *h) noexcept
{
    if (!c || !h)
        return nullptr;
    auto it = c->pieces.find(idOf(h));
    return it == c->pieces.end() ? nullptr : &it->second;
}

Transform transformOf(const QxgContext *c, int32_t layer) noexcept;
void invalidate(QxgContext *c) noexcept;

} // namespace canvo

#endif // QX_CANVO_INTERNAL_H
