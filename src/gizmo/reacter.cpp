// reacter.cpp - CReacter: empty event hooks, a hot key, a user pointer and
// a sunken three-dimensional border.
#include "gizmo_internal.h"

#include <new>

using namespace qx::gizmo;

namespace {
constexpr int kReacterTag = 10000;
}

// The base constructor has already run SetDefaults; the hot key starts at zero and the user
// pointer at null.
CReacter::CReacter() noexcept : m_nHotkey(0), m_pUserData(nullptr)
{
    // Replaces the -9999 type that SetDefaults gave. Clone passes this value to twinOf together
    // with the twin.
    m_objType = 10000;
}

CReacter::~CReacter() = default;

// All eight event hooks are empty, so this control does nothing on mouse, focus or key events.
void CReacter::OnMouseEnter() noexcept
{
}
void CReacter::OnMouseLeave() noexcept
{
}
void CReacter::OnSetFocus() noexcept
{
}
void CReacter::OnKillFocus() noexcept
{
}
void CReacter::OnLButtonDown(unsigned, long) noexcept
{
}
void CReacter::OnLButtonUp(unsigned, long) noexcept
{
}
void CReacter::OnKeyDown(unsigned, long) noexcept
{
}
void CReacter::OnKeyUp(unsigned, long) noexcept
{
}

// Any nonzero value sets the bit. SetStyleBit adds UCC_BORDER to the change bits only when the bit
// actually flips.
void CReacter::SetBorder(int on) noexcept
{
    SetStyleBit(UCS_BORDER, on, UCC_BORDER);
}

// With no twin, cloneNew builds the copy. Otherwise, if twinOf accepts the twin, this object takes
// the twin's base fields and hot key. The user pointer is not touched. The twin pointer is
// returned in both cases.
CUCObj *CReacter::Clone(CUCObj *twin) noexcept
{
    if (!twin)
        return cloneNew<CReacter>(this);
    if (CReacter *other = twinOf<CReacter>(m_objType, twin)) {
        CopyBase(*other);
        m_nHotkey = other->m_nHotkey;
    }
    return twin;
}

// Saving writes the tag, the base block, the hot key and the end tag in that order. The && chain
// stops at the first failing step and returns 0.
int CReacter::Serialize(void *stream, int load) noexcept
{
    // BEGIN_OBJ_OUT_E1 fills this value, and END_OBJ_OUT_E1 is given it back to close the block.
    int64_t mark = 0;
    if (!load)
        return CDiskHelper::BEGIN_OBJ_OUT_E1(stream, kReacterTag, kVersion, &mark) &&
               CUCObj::Serialize(stream, 0) && CDiskHelper::Write(stream, m_nHotkey) &&
               CDiskHelper::END_OBJ_OUT_E1(stream, kReacterTag, mark);
    int version = 0;
    unsigned hotkey = 0;
    // CUCObj::Serialize assigns the base fields as soon as its own block reads well. If the hot
    // key or the end tag then fails, restore puts the earlier base state back.
    BaseSnapshot before(*this);
    if (!(CDiskHelper::BEGIN_OBJ_IN_E1(stream, kReacterTag, &version, nullptr) &&
          knownVersion(version) && CUCObj::Serialize(stream, 1) &&
          CDiskHelper::Read(stream, &hotkey) && CDiskHelper::END_OBJ_IN_E1(stream, kReacterTag))) {
        before.restore();
        return 0;
    }
    // The hot key is read into a local and stored only after the whole block succeeds.
    m_nHotkey = hotkey;
    return 1;
}

// Dark shades on the left and top, light ones on the right and bottom: the
// border looks sunken.  One pen record is selected and its colour changed
// before each pass.
QxgStroke *CReacter::DrawBorder(void *dc, __qx_rect rect, void *hStroke) noexcept
{
    auto *context = static_cast<QxgContext *>(dc);
    // With no context nothing is drawn, and the stroke handle comes back unchanged.
    if (!context)
        return static_cast<QxgStroke *>(hStroke);
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // Each row is one four-point run. Rows 0 and 1 are the outer and inner left-and-top edges;
    // rows 2 and 3 are the outer and inner right-and-bottom edges.
    const __qx_point_ segments[4][4] = {
        {{l, b - 1}, {l, t}, {l + 1, t}, {r, t}},
        {{l + 1, b - 2}, {l + 1, t + 1}, {l + 2, t + 1}, {r - 1, t + 1}},
        {{r, t + 1}, {r, b}, {l, b}, {r - 1, b}},
        {{r - 1, t + 2}, {r - 1, b - 1}, {l + 1, b - 2}, {r - 2, b - 2}},
    };
    // Each shade pairs with the row of the same index: 105 for the outer dark edge and 255 for the
    // inner light edge.
    const uint8_t shade[4] = {105, 160, 227, 255};
    QxgStroke *pieces[4] = {nullptr, nullptr, nullptr, nullptr};
    auto *previous = static_cast<QxgStroke *>(hStroke);
    // The previous stroke is split back into four pieces. Each piece is then handed to
    // qxgDrawSegments with its row.
    if (previous)
        qxgUncombine(context, previous, pieces, 4);
    __g_pen_ pen = {1, rgba(0, 0, 0), QXG_PEN_SOLID};
    {
        PenScope s(context, &pen);
        for (int i = 0; i < 4; ++i) {
            pen.colour = rgba(shade[i], shade[i], shade[i]);
            pieces[i] = qxgDrawSegments(context, segments[i], 4, pieces[i]);
        }
    }
    // The four pieces are merged into one stroke, with the previous stroke passed in. The caller
    // keeps the result and passes it back as hStroke on the next call.
    QxgStroke *combined = qxgCombine(context, pieces, 4, previous);
    QX_PRECONDITION(combined);
    return combined;
}
