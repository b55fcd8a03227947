// ucobj.cpp - CUCObj's fields: defaults, the style, state and geometry
// setters with their change bits, derived colours, Create and Clone.
#include "gizmo_internal.h"

#include <cmath>
#include <new>
#include <typeinfo>

using namespace qx::gizmo;

// Every field gets its value from SetDefaults.
CUCObj::CUCObj() noexcept
{
    SetDefaults();
}

CUCObj::~CUCObj() = default;

// The default rectangle (30,30)-(150,120) is 120 by 90. The change bits are cleared and no stroke
// is held.
void CUCObj::SetDefaults() noexcept
{
    m_nID = -1;
    m_objType = -9999;
    m_nStyle = UCS_DEFAULT;
    m_nState = 0;
    m_nTransparence = 0;
    m_nLayer = QX_LAYER_CONTROLS;
    m_strName.Empty();
    m_rcCtrl = {30, 30, 150, 120};
    m_dAngle = 0;
    m_nExtenderCount = 4;
    m_nChanged = 0;
    m_hStroke = nullptr;
    m_nLineType = LINE_TYPE_SOLID;
    m_nLineWidth = 1;
    m_clrText = rgba(0, 0, 0);
    m_clrBody = rgba(0, 0, 0);
}

// A negative style keeps the current one. The unsigned id is cast to int. The result is 1 in every
// case.
int CUCObj::Create(const char *name, unsigned id, int style) noexcept
{
    m_strName = name;
    m_nID = static_cast<int>(id);
    if (style >= 0)
        m_nStyle = style;
    return 1;
}

// The stroke handle is only dropped, with no call made on it. All change bits are then raised.
void CUCObj::Destroy() noexcept
{
    m_hStroke = nullptr;
    m_nChanged = UCC_ALL;
}

/* ---- style and state ---- */

void CUCObj::SetStyleBit(int bit, int on, int changed) noexcept
{
    // Only a real flip changes anything, and any nonzero on counts as set.
    if (((m_nStyle & bit) != 0) == (on != 0))
        return;
    m_nStyle = on ? (m_nStyle | bit) : (m_nStyle & ~bit);
    m_nChanged |= changed;
}

// The low 16 bits of the new style are added to the change bits, even for bits whose value did not
// change.
void CUCObj::SetStyle(int style) noexcept
{
    m_nStyle = style;
    m_nChanged |= style & 0xFFFF;
}

// The high 16 bits of the state go into the change bits. For example, state 0x00030001 adds
// 0x00030000.
void CUCObj::SetState(int state) noexcept
{
    m_nState = state;
    m_nChanged |= static_cast<int>(static_cast<unsigned>(state) & 0xFFFF0000u);
}

void CUCObj::SetEnable(int on) noexcept
{
    SetStyleBit(UCS_ENABLED, on, UCC_ENABLE);
}

void CUCObj::SetVisible(int on) noexcept
{
    if (((m_nStyle & UCS_VISIBLE) != 0) == (on != 0))
        return;
    SetStyleBit(UCS_VISIBLE, on, UCC_VISIBLE);
    if (!on)
        m_nState &= ~UST_SELECTED; // a hidden control cannot stay selected
}

void CUCObj::Lock(int on) noexcept
{
    if (((m_nState & UST_LOCKED) != 0) == (on != 0))
        return;
    m_nState = on ? (m_nState | UST_LOCKED) : (m_nState & ~UST_LOCKED);
    m_nChanged |= UCC_LOCK;
}

// No change bit is raised here; the grabber colour reads this bit.
void CUCObj::SetPosFixed(int on) noexcept
{
    SetStyleBit(UCS_POSFIXED, on, 0);
}

void CUCObj::SetSizeFixed(int on) noexcept
{
    SetStyleBit(UCS_SIZEFIXED, on, 0);
}

void CUCObj::SetRotatable(int on) noexcept
{
    SetStyleBit(UCS_ROTATABLE, on, 0);
}

// Any real change also clears UST_TRANSIENT.
void CUCObj::SetSelectState(int on) noexcept
{
    if (((m_nState & UST_SELECTED) != 0) == (on != 0))
        return;
    m_nState = on ? (m_nState | UST_SELECTED) : (m_nState & ~UST_SELECTED);
    m_nState &= ~UST_TRANSIENT;
    m_nChanged |= UCC_SELECT;
}

// Values are clamped to 0..100, the same range that load accepts; for example, 150 becomes 100.
// The change bit is raised even if the value is unchanged.
void CUCObj::SetTransparence(int value) noexcept
{
    m_nTransparence = value < 0 ? 0 : value > 100 ? 100 : value;
    m_nChanged |= UCC_TRANSPARENCE;
}

void CUCObj::SetLineWidth(int width) noexcept
{
    m_nLineWidth = width;
    m_nChanged |= UCC_GEOMETRY;
}

void CUCObj::SetLineType(LINE_TYPE type) noexcept
{
    m_nLineType = type;
    m_nChanged |= UCC_GEOMETRY;
}

void CUCObj::SetTextColor(__qx_rgba_ &colour) noexcept
{
    m_clrText = colour;
    // UST_TEXTCOLOR records that a text colour was set explicitly.
    m_nState |= UST_TEXTCOLOR;
    m_nChanged |= UCC_COLOR;
}

void CUCObj::SetBodyColor(__qx_rgba_ &colour) noexcept
{
    m_clrBody = colour;
    m_nState |= UST_BODYCOLOR;
    m_nChanged |= UCC_COLOR;
}

void CUCObj::SetRotationAngle(double angle) noexcept
{
    if (!std::isfinite(angle))
        return; // a NaN or infinite angle would poison every corner
    m_dAngle = angle;
    m_nChanged |= UCC_GEOMETRY;
}

void CUCObj::SetLayer(int layer) noexcept
{
    m_nLayer = layer;
    // The change bits are replaced rather than added to, so every part is marked.
    m_nChanged = UCC_ALL;
}

/* ---- geometry ---- */

void CUCObj::SetCtrlRect(int x, int y, unsigned width, unsigned height) noexcept
{
    // The size is capped at 0x1FFFF before the far sides are formed.
    if (width > 0x1FFFF)
        width = 0x1FFFF;
    if (height > 0x1FFFF)
        height = 0x1FFFF;
    // The far sides saturate rather than wrap near the 32-bit limit.
    auto far = [](int a, unsigned n) { return qx::clampI(int64_t{a} + n); };
    SetCtrlRectEx(x, y, far(x, width), far(y, height), 0);
}

void CUCObj::SetCtrlRect(__qx_rect rect) noexcept
{
    SetCtrlRectEx(rect.left, rect.top, rect.right, rect.bottom, 0);
}

void CUCObj::SetCtrlRect(__qx_point_ a, __qx_point_ b) noexcept
{
    SetCtrlRectEx(a.x, a.y, b.x, b.y, 0);
}

// UCR_KEEP_LEFT slides the requested rectangle back to the old left edge while keeping its width;
// for example, old left 30 with a request of 50..150 gives 30..130. UCR_SHIFT_RIGHT, applied
// afterwards, keeps the old width from the new left: old 30..150 with left 50 gives right 170.
void CUCObj::SetCtrlRectEx(int left, int top, int right, int bottom, int flags) noexcept
{
    if (flags == UCR_NOTHING)
        return;
    const __qx_rect old = m_rcCtrl;
    __qx_rect r = {left, top, right, bottom};
    auto shift = [](int base, int64_t by) { return qx::clampI(base + by); };
    if (flags & UCR_KEEP_LEFT) {
        r.right = shift(r.right, int64_t{old.left} - r.left);
        r.left = old.left;
    }
    if (flags & UCR_KEEP_TOP) {
        r.bottom = shift(r.bottom, int64_t{old.top} - r.top);
        r.top = old.top;
    }
    if (flags & UCR_SHIFT_RIGHT)
        r.right = shift(old.right, int64_t{left} - old.left);
    if (flags & UCR_SHIFT_BOTTOM)
        r.bottom = shift(old.bottom, int64_t{top} - old.top);
    // The rectangle is normalised only after all flag adjustments are done.
    qxNormalizeRect(&r);
    m_rcCtrl = r;
    m_nChanged |= UCC_GEOMETRY;
}

void CUCObj::SetCtrlPos(int x, int y) noexcept
{
    const int64_t w = int64_t{m_rcCtrl.right} - m_rcCtrl.left;
    const int64_t h = int64_t{m_rcCtrl.bottom} - m_rcCtrl.top;
    // The size is kept and only the top-left moves. The far sides are clamped, and the rectangle
    // is not normalised.
    m_rcCtrl = {x, y, qx::clampI(x + w), qx::clampI(y + h)};
    m_nChanged |= UCC_GEOMETRY;
}

void CUCObj::Move(double dx, double dy) noexcept
{
    // Fractional deltas pass through truncI before the move.
    m_rcCtrl = qxMoveRect(m_rcCtrl, truncI(dx), truncI(dy));
    m_nChanged |= UCC_GEOMETRY;
}

void CUCObj::Move(_qx_dim_ &d) noexcept
{
    Move(static_cast<double>(d.dx), static_cast<double>(d.dy));
}

__qx_rect CUCObj::GetCurRect() noexcept
{
    return m_rcCtrl;
}

int CUCObj::GetExtenderCount() noexcept
{
    return m_nExtenderCount;
}

int CUCObj::MsgProc(unsigned, unsigned, long) noexcept
{
    return 0;
}

/* ---- colours ---- */

__qx_rgba_ CUCObj::GetCurTextColor() noexcept
{
    // A disabled control shows grayed copies of its colours. The fill colour follows the body
    // colour.
    return IsEnabled() ? m_clrText : gray(m_clrText);
}

__qx_rgba_ CUCObj::GetCurBodyColor() noexcept
{
    return IsEnabled() ? m_clrBody : gray(m_clrBody);
}

__qx_rgba_ CUCObj::GetCurFillColor() noexcept
{
    return IsEnabled() ? m_clrBody : gray(m_clrBody);
}

__qx_rgba_ CUCObj::GetCurBorderColor() noexcept
{
    // The border colour is fixed and does not come from any field.
    const __qx_rgba_ c = rgba(123, 0, 123);
    return IsEnabled() ? c : gray(c);
}

__qx_rgba_ CUCObj::GetCurGrabberColor(CDelegate *pDelegate) noexcept
{
    // The delegate's colour is used when there is one. It is grayed while the control is locked or
    // fixed in place.
    __qx_rgba_ c = pDelegate ? pDelegate->m_clrGrabber : rgba(0, 129, 255);
    return IsLocked() || IsPosFixed() ? gray(c) : c;
}

__qx_rgba_ CUCObj::GetCurExtenderColor(CDelegate *pDelegate) noexcept
{
    __qx_rgba_ c = pDelegate ? pDelegate->m_clrExtender : rgba(155, 0, 0);
    return IsLocked() || IsSizeFixed() ? gray(c) : c;
}

__qx_rgba_ CUCObj::GetCurRotaterColor(CDelegate *pDelegate) noexcept
{
    __qx_rgba_ c = pDelegate ? pDelegate->m_clrRotater : rgba(0, 123, 255);
    return IsLocked() || !IsRotatable() ? gray(c) : c;
}

/* ---- clone ---- */

void CUCObj::CopyBase(const CUCObj &twin) noexcept
{
    // Everything moves from twin into this object, except the type, extender count, change bits
    // and stroke. No change bit is raised.
    m_nID = twin.m_nID;
    m_strName = twin.m_strName;
    m_nLayer = twin.m_nLayer;
    m_nStyle = twin.m_nStyle;
    m_nState = twin.m_nState;
    m_nTransparence = twin.m_nTransparence;
    m_nLineType = twin.m_nLineType;
    m_nLineWidth = twin.m_nLineWidth;
    m_clrText = twin.m_clrText;
    m_clrBody = twin.m_clrBody;
    m_dAngle = twin.m_dAngle;
    m_rcCtrl = twin.m_rcCtrl;
}

CUCObj *CUCObj::Clone(CUCObj *twin) noexcept
{
    // With no twin, cloneNew makes the copy. Otherwise this object takes the base fields of an
    // accepted twin, and the twin is returned.
    if (!twin)
        return cloneNew<CUCObj>(this);
    if (CUCObj *other = twinOf<CUCObj>(m_objType, twin))
        CopyBase(*other);
    return twin;
}
