// serialize.cpp - CUCObj's block in a CDiskHelper stream (tag -9999,
// version 0x10000).  Loading reads into locals and changes the control only
// once the whole block was read and found sound.
#include "gizmo_internal.h"

#include <cmath>

using namespace qx::gizmo;

namespace qx::gizmo {

// Each value is written as four bytes, lowest byte first, so the layout does not depend on the
// host. For example, 0x01020304 becomes 04 03 02 01. The out buffer needs 4 * n bytes.
void packInts(const int32_t *v, int n, uint8_t *out) noexcept
{
    for (int i = 0; i < n; ++i)
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(v[i]) >> (8 * b));
}

// Bytes are put together in an unsigned word before the cast back, so no sign bits spread. For
// example, FF FF FF FF becomes -1.
void unpackInts(const uint8_t *in, int n, int32_t *v) noexcept
{
    for (int i = 0; i < n; ++i) {
        uint32_t u = 0;
        for (int b = 0; b < 4; ++b)
            u |= uint32_t{in[4 * i + b]} << (8 * b);
        v[i] = static_cast<int32_t>(u);
    }
}

} // namespace qx::gizmo

namespace {

// The field order here is the order load reads back. A change to one must be made to the other, or
// every stream shifts out of step.
int save(void *s, int id, int layer, int type, const char *name, int style, int transparence,
         int lineType, int lineWidth, __qx_rgba_ text, __qx_rgba_ body, double angle,
         __qx_rect rect)
{
    int64_t mark = 0;
    const int32_t sides[4] = {rect.left, rect.top, rect.right, rect.bottom};
    uint8_t packed[16];
    packInts(sides, 4, packed);
    // Writing stops at the first failure and returns 0. Bytes already written stay in the stream.
    return CDiskHelper::BEGIN_OBJ_OUT_E1(s, kBaseTag, kVersion, &mark) &&
           CDiskHelper::Write(s, id) && CDiskHelper::Write(s, layer) &&
           CDiskHelper::Write(s, type) && CDiskHelper::Write(s, name) &&
           CDiskHelper::Write(s, style) && CDiskHelper::Write(s, transparence) &&
           CDiskHelper::Write(s, lineType) && CDiskHelper::Write(s, lineWidth) &&
           CDiskHelper::Write(s, &text, 4) && CDiskHelper::Write(s, &body, 4) &&
           CDiskHelper::Write(s, angle) && CDiskHelper::Write(s, packed, 16) &&
           CDiskHelper::END_OBJ_OUT_E1(s, kBaseTag, mark);
}

// Holds everything read from the stream, so the control is changed only after the whole block has
// been read and checked. The name fits in a fixed 128-byte buffer.
struct Loaded {
    int id, layer, type, style, transparence, lineType, lineWidth;
    char name[128];
    __qx_rgba_ text, body;
    double angle;
    __qx_rect rect;
};

int load(void *s, Loaded &v)
{
    int version = 0;
    uint8_t packed[16];
    if (!CDiskHelper::BEGIN_OBJ_IN_E1(s, kBaseTag, &version, nullptr) || !knownVersion(version))
        return 0;
    // The reads mirror save's order field for field. The name read is limited to the 128-byte
    // buffer.
    if (!(CDiskHelper::Read(s, &v.id) && CDiskHelper::Read(s, &v.layer) &&
          CDiskHelper::Read(s, &v.type) && CDiskHelper::Read(s, v.name, 128) &&
          CDiskHelper::Read(s, &v.style) && CDiskHelper::Read(s, &v.transparence) &&
          CDiskHelper::Read(s, &v.lineType) && CDiskHelper::Read(s, &v.lineWidth) &&
          CDiskHelper::Read(s, &v.text, 4) && CDiskHelper::Read(s, &v.body, 4) &&
          CDiskHelper::Read(s, &v.angle) && CDiskHelper::Read(s, packed, 16) &&
          CDiskHelper::END_OBJ_IN_E1(s, kBaseTag)))
        return 0;
    int32_t sides[4];
    unpackInts(packed, 4, sides);
    // The rectangle is left as stored here; the caller normalises it.
    v.rect = {sides[0], sides[1], sides[2], sides[3]};
    // Values no setter could have made mean a damaged stream.
    return std::isfinite(v.angle) && v.transparence >= 0 && v.transparence <= 100 &&
           v.lineType >= LINE_TYPE_SOLID && v.lineType <= LINE_TYPE_DASHDOTDOT;
}

} // namespace

// A zero load_ saves and a nonzero one loads.
int CUCObj::Serialize(void *stream, int load_) noexcept
{
    if (!load_)
        return save(stream, m_nID, m_nLayer, m_objType, m_strName, m_nStyle, m_nTransparence,
                    m_nLineType, m_nLineWidth, m_clrText, m_clrBody, m_dAngle, m_rcCtrl);
    Loaded v;
    CUtString name;
    // The name goes into a local string first, so a failing Assign leaves the control untouched.
    if (!load(stream, v) || !name.Assign(v.name))
        return 0;
    m_nID = v.id;
    m_nLayer = v.layer;
    // The type comes from the stream and replaces the one the constructor set.
    m_objType = v.type;
    m_strName = static_cast<CUtString &&>(name);
    m_nStyle = v.style;
    m_nTransparence = v.transparence;
    // load has already limited lineType to the LINE_TYPE range, so the cast lands on a listed
    // value.
    m_nLineType = static_cast<LINE_TYPE>(v.lineType);
    m_nLineWidth = v.lineWidth;
    m_clrText = v.text;
    m_clrBody = v.body;
    m_dAngle = v.angle;
    m_rcCtrl = v.rect;
    qxNormalizeRect(&m_rcCtrl);
    // Every field was replaced, so every change bit is raised.
    m_nChanged |= UCC_ALL;
    return 1;
}
