// caliber.cpp - CCaliber as a control: defaults, alignment state, caption,
// hit test, end of tracking, outline, clone and stream block (tag 5000).
#include "gizmo_internal.h"

#include <cmath>

using namespace qx::gizmo;

namespace {
// Block tag for the stream section, equal to the object type set in the constructor.
constexpr int kCaliberTag = 5000;
}

CCaliber::CCaliber() noexcept
    : m_ptAnchor{m_rcCtrl.left, m_rcCtrl.top}, m_ptUnbiasOffset{0, 0}, m_ptUnbiasCenter{0, 0},
      m_dUnbiasAngle(0), m_nAlignFlags(0), m_strCaption("Caliber")
{
    m_objType = 5000;
    m_nTransparence = 0;
    m_clrText = rgba(128, 123, 0);
}

CCaliber::~CCaliber() = default;

/* ---- alignment ---- */

void CCaliber::BeginAlign() noexcept
{
    // Clears every alignment part; with flags 0 the Transform forms, CutImage and DrawMask apply
    // no shift or rotation.
    m_ptUnbiasOffset = {0, 0};
    m_ptUnbiasCenter = {0, 0};
    m_dUnbiasAngle = 0;
    m_nAlignFlags = 0;
}

// Does nothing; Reset calls it after BeginAlign.
void CCaliber::EndAlign(int) noexcept
{
}

void CCaliber::Reset() noexcept
{
    BeginAlign();
    EndAlign(0);
    // Marks everything changed so the next Show passes its change test.
    m_nChanged = UCC_ALL;
}

void CCaliber::Offset(double dx, double dy, int type) noexcept
{
    // Flag bit 1 marks an x offset and bit 2 a y offset, and offsets accumulate across calls; type
    // 0 adds both, 1 only x, 2 only y, and any other type is ignored.
    switch (type) {
    case 0:
        m_ptUnbiasOffset.x += dx;
        m_ptUnbiasOffset.y += dy;
        m_nAlignFlags |= 3;
        break;
    case 1:
        m_ptUnbiasOffset.x += dx;
        m_nAlignFlags |= 1;
        break;
    case 2:
        m_ptUnbiasOffset.y += dy;
        m_nAlignFlags |= 2;
        break;
    default: break;
    }
}

void CCaliber::Unbias(double cx, double cy, double angle) noexcept
{
    // Sets rather than accumulates the rotation centre and angle; bit 4 turns rotation on.
    m_ptUnbiasCenter = {cx, cy};
    m_dUnbiasAngle = angle;
    m_nAlignFlags |= 4;
}

__qx_bool_ CCaliber::Inspect(int *) noexcept
{
    // Always reports failure and leaves the result untouched.
    return QX_FALSE;
}

__qx_bool_ CCaliber::InspectEx(void *const image, int x, int y, int *result) noexcept
{
    // A null image skips AcceptImage; Inspect runs either way.
    if (image)
        AcceptImage(1, image, x, y);
    return Inspect(result);
}

void *CCaliber::GetResult() noexcept
{
    return nullptr;
}

/* ---- caption ---- */

void CCaliber::SetCaption(const char *caption) noexcept
{
    // A null caption keeps the old one and marks nothing changed.
    if (!caption)
        return;
    m_strCaption = caption;
    m_nChanged |= UCC_CAPTION;
}

__qx_rect CCaliber::GetCaptionAnchorRect(CDelegate *pDelegate) noexcept
{
    // Without a delegate the hot rectangle is 6 by 6.
    _qx_size_ size = {pDelegate ? pDelegate->m_nGrabberSize : 6,
                      pDelegate ? pDelegate->m_nGrabberSize : 6};
    return GetHotRect(size, m_ptAnchor, TRACK_CAPTION);
}

/* ---- control behaviour ---- */

int CCaliber::HitTest(CDelegate *pDelegate, __qx_point_ p) noexcept
{
    // Hidden controls, and delegates without a context, never hit.
    if (!IsVisible() || !contextOf(pDelegate))
        return HIT_NONE;
    int hit = CUCObj::HitTest(pDelegate, p);
    // A body hit inside the grabber rectangle, borders included, becomes a grabber hit.
    if (hit == HIT_BODY) {
        _qx_size_ size = {pDelegate->m_nGrabberSize, pDelegate->m_nGrabberSize};
        if (qxIsPointInsideRect(GetGrabberRect(pDelegate, size), p, 0))
            hit = HIT_GRABBER;
    }
    return hit;
}

void CCaliber::OnEndTrack(CDelegate *pDelegate, void *descriptor, __qx_point_ p, int hit) noexcept
{
    CUCObj::OnEndTrack(pDelegate, descriptor, p, hit);
    // After the base class finishes tracking, the caption anchor snaps back to the control's
    // top-left corner.
    m_ptAnchor = {m_rcCtrl.left, m_rcCtrl.top};
}

void CCaliber::Show(CDelegate *pDelegate, int, int force) noexcept
{
    if (!showWanted(pDelegate, m_nChanged, force))
        return;
    __qx_point_ polygon[4];
    // Corners are turned and then passed through the alignment Transform, so the outline appears
    // where alignment puts it.
    GetTurnedCorners(polygon);
    Transform(polygon, 4);
    const bool visible = IsVisible() != 0;
    // Fill needs UST_FILL and border needs UCS_BORDER; an invisible control still draws, with both
    // off.
    DrawOutline(pDelegate, polygon, visible && (m_nState & UST_FILL),
                visible && (m_nStyle & UCS_BORDER));
}

CUCObj *CCaliber::Clone(CUCObj *twin) noexcept
{
    if (!twin)
        return nullptr; // a caliber cannot make an object of the host's class
    // When twin is not a caliber of this type it is returned untouched.
    CCaliber *other = twinOf<CCaliber>(m_objType, twin);
    if (!other)
        return twin;
    // Base and caliber members are assigned from other into this object, which is then flagged for
    // a geometry change.
    CopyBase(*other);
    m_strCaption = other->m_strCaption;
    m_ptAnchor = other->m_ptAnchor;
    m_clrText = other->m_clrText;
    m_ptUnbiasOffset = other->m_ptUnbiasOffset;
    m_ptUnbiasCenter = other->m_ptUnbiasCenter;
    m_dUnbiasAngle = other->m_dUnbiasAngle;
    m_nAlignFlags = other->m_nAlignFlags;
    m_nChanged |= UCC_GEOMETRY;
    return twin;
}

/* ---- stream ---- */

int CCaliber::Serialize(void *stream, int load) noexcept
{
    int64_t mark = 0;
    uint8_t anchor[8];
    if (!load) {
        const int32_t xy[2] = {m_ptAnchor.x, m_ptAnchor.y};
        packInts(xy, 2, anchor);
        // The field order here must match the reads below exactly: base, caption, flags, offset x
        // and y, centre x and y, angle, packed anchor, text colour.
        return CDiskHelper::BEGIN_OBJ_OUT_E1(stream, kCaliberTag, kVersion, &mark) &&
               CUCObj::Serialize(stream, 0) && CDiskHelper::Write(stream, m_strCaption) &&
               CDiskHelper::Write(stream, m_nAlignFlags) &&
               CDiskHelper::Write(stream, m_ptUnbiasOffset.x) &&
               CDiskHelper::Write(stream, m_ptUnbiasOffset.y) &&
               CDiskHelper::Write(stream, m_ptUnbiasCenter.x) &&
               CDiskHelper::Write(stream, m_ptUnbiasCenter.y) &&
               CDiskHelper::Write(stream, m_dUnbiasAngle) &&
               CDiskHelper::Write(stream, anchor, 8) && CDiskHelper::Write(stream, &m_clrText, 4) &&
               CDiskHelper::END_OBJ_OUT_E1(stream, kCaliberTag, mark);
    }
    int version = 0, flags = 0;
    char caption[36];
    double v[5];
    __qx_rgba_ text;
    // Snapshot of the base state, restored if any later step of the load fails.
    BaseSnapshot before(*this);
    // Short-circuiting stops at the first failed read; the caliber's own members stay untouched
    // until every read and check has passed.
    bool ok = CDiskHelper::BEGIN_OBJ_IN_E1(stream, kCaliberTag, &version, nullptr) &&
              knownVersion(version) && CUCObj::Serialize(stream, 1) &&
              CDiskHelper::Read(stream, caption, 36) && CDiskHelper::Read(stream, &flags) &&
              CDiskHelper::Read(stream, &v[0]) && CDiskHelper::Read(stream, &v[1]) &&
              CDiskHelper::Read(stream, &v[2]) && CDiskHelper::Read(stream, &v[3]) &&
              CDiskHelper::Read(stream, &v[4]) && CDiskHelper::Read(stream, anchor, 8) &&
              CDiskHelper::Read(stream, &text, 4) &&
              CDiskHelper::END_OBJ_IN_E1(stream, kCaliberTag);
    // A non-finite offset, centre or angle rejects the whole block.
    for (double d : v)
        ok = ok && std::isfinite(d);
    CUtString captionText;
    // The 36-byte caption is accepted only if Assign takes it.
    ok = ok && captionText.Assign(caption);
    if (!ok) {
        before.restore();
        return 0;
    }
    int32_t xy[2];
    unpackInts(anchor, 2, xy);
    m_strCaption = static_cast<CUtString &&>(captionText);
    m_nAlignFlags = flags;
    m_ptUnbiasOffset = {v[0], v[1]};
    m_ptUnbiasCenter = {v[2], v[3]};
    m_dUnbiasAngle = v[4];
    m_ptAnchor = {xy[0], xy[1]};
    m_clrText = text;
    return 1;
}
