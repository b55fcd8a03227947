// outline.cpp - what a control draws: its outline (a fill piece and an
// outline piece combined into m_hStroke), its handles through the
// delegate's marks, the rubber band of a drag and the border.
#include "gizmo_internal.h"

#include <cmath>

using namespace qx::gizmo;

void CUCObj::DrawOutline(CDelegate *pDelegate, __qx_point_ polygon[4], bool fill,
                         bool outline) noexcept
{
    // The delegate must be non-null; Show checks it through showWanted.
    QxgContext *dc = pDelegate->GetDC();
    // The previous pieces are updated in place; when the context dropped
    // them (cleared) the handle is stale and fresh pieces are made.  A
    // forced redraw reuses them too, so no old outline is left behind.
    QxgStroke *pieces[2] = {nullptr, nullptr};
    // The combined handle is split back into the fill piece and the outline piece for reuse.
    if (m_hStroke)
        qxgUncombine(dc, m_hStroke, pieces, 2);
    // The pieces are drawn on the control's layer, and the previous layer is put back afterwards.
    const int previousLayer = qxgSetCurrentLayer(dc, m_nLayer);
    if (fill) {
        __g_brush_ white = {QXG_BRUSH_SOLID, 0, rgba(255, 255, 255)};
        BrushScope b(dc, &white);
        pieces[0] = qxgDrawPolygon(dc, polygon, 4, 1, pieces[0]);
    } else {
        // A dummy keeps the two-piece layout, so the indices stay fixed when fill or outline is
        // switched off.
        pieces[0] = qxgDrawDummy(dc, pieces[0]);
    }
    if (outline) {
        __g_pen_ pen = {1, GetCurBodyColor(), QXG_PEN_SOLID};
        PenScope s(dc, &pen);
        pieces[1] = qxgDrawPolygon(dc, polygon, 4, 0, pieces[1]);
    } else {
        pieces[1] = qxgDrawDummy(dc, pieces[1]);
    }
    qxgSetCurrentLayer(dc, previousLayer);
    m_hStroke = qxgCombine(dc, pieces, 2, m_hStroke);
    QX_PRECONDITION(m_hStroke);
    // Changes are cleared once drawn, so an unforced Show does nothing until the next change.
    m_nChanged = 0;
    UpdateVisibility(pDelegate);
}

void CUCObj::Show(CDelegate *pDelegate, int, int force) noexcept
{
    if (!showWanted(pDelegate, m_nChanged, force))
        return;
    __qx_point_ polygon[4];
    GetTurnedCorners(polygon);
    // The base outline keys on state bits only: the fill and outline
    // requests together with the body-colour bit.
    const bool coloured = (m_nState & UST_BODYCOLOR) != 0;
    // A fill needs both UST_BODYCOLOR and UST_FILL; without the colour bit, both pieces are
    // dummies.
    DrawOutline(pDelegate, polygon, coloured && (m_nState & UST_FILL),
                coloured && (m_nState & UST_OUTLINE));
}

void CUCObj::UpdateVisibility(CDelegate *pDelegate) noexcept
{
    // Visibility is applied to m_hStroke only in design mode 1.
    if (pDelegate && pDelegate->GetDesignMode() == 1 && pDelegate->GetDC())
        qxgErase(pDelegate->GetDC(), m_hStroke, IsVisible(), 0);
}

void CUCObj::ShowExtender(CDelegate *pDelegate, CLeadMark *pMark, int withGrabber) noexcept
{
    if (!pMark || !pDelegate)
        return;
    __g_pen_ pen = {pDelegate->m_nPenWidth, GetCurBorderColor(), QXG_PEN_SOLID};
    __g_brush_ brush = {QXG_BRUSH_SOLID, 0, GetCurExtenderColor(pDelegate)};
    _qx_size_ size = {pDelegate->m_nExtenderSize, pDelegate->m_nExtenderSize};
    const int count = GetExtenderCount();
    for (int i = 0; i < count && i < 4; ++i) {
        __qx_rect r = GetExtenderRect(pDelegate, i, size);
        // Kind 0 draws unturned squares, placed on the rotated corners.
        pMark->Draw(0, &r, 0, &pen, &brush, 0);
    }
    if (withGrabber) {
        // The grabber keeps the border pen but takes the grabber colour and size.
        brush.colour = GetCurGrabberColor(pDelegate);
        __qx_rect r =
            GetGrabberRect(pDelegate, {pDelegate->m_nGrabberSize, pDelegate->m_nGrabberSize});
        pMark->Draw(0, &r, 0, &pen, &brush, 0);
    }
}

void CUCObj::ShowRotater(CDelegate *pDelegate, CRotatorMark *pMark) noexcept
{
    if (!IsRotatable() || !pDelegate || !pMark)
        return;
    __g_pen_ pen = {pDelegate->m_nPenWidth, GetCurBorderColor(), QXG_PEN_SOLID};
    __g_brush_ brush = {QXG_BRUSH_SOLID, 0, GetCurGrabberColor(pDelegate)};
    // The centre comes from the display rectangle, matching the rotater rectangle that HitTest
    // uses.
    const __qx_rect shown = GetDisplayRect(pDelegate);
    const __qx_point_ centre = qxGetRectCenter(shown);
    pMark->Draw(centre, m_dAngle, pDelegate->m_nRotaterLength, pDelegate->m_nGrabberSize, &pen,
                &brush);
}

void CUCObj::ShowSketch(CDelegate *pDelegate, CSketchMark *pSketch, void *descriptor, int mode,
                        __qx_point_ p) noexcept
{
    if (!pDelegate || !pSketch || !descriptor)
        return;
    const QxGraphicDescriptor &d = *descriptorOf(descriptor);
    // Only c[0] and c[2] are read; they are taken as opposite corners of the dragged rectangle.
    __qx_point_ q[4] = {d.c[0], {d.c[2].x, d.c[0].y}, d.c[2], {d.c[0].x, d.c[2].y}};
    __g_pen_ pen = {pDelegate->m_nPenWidth, GetCurBorderColor(), QXG_PEN_DASH};
    __qx_point_ pivot = p;
    if (IsRotatable()) {
        // Mode 1 pivots about the given point p; any other mode uses the display centre.
        if (mode != 1) {
            const __qx_rect shown = GetDisplayRect(pDelegate);
            pivot = qxGetRectCenter(shown);
        }
        // A non-finite angle leaves the band unturned.
        if (std::isfinite(d.angle))
            qxRotateVertex(q, 4, pivot.x, pivot.y, static_cast<float>(d.angle));
    }
    for (int i = 0; i < 4; ++i)
        pSketch->DrawLine(&pen, q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y);
    if (IsRotatable()) {
        // The handle line follows the control's current angle m_dAngle, not the descriptor's
        // angle.
        const __qx_point_ e = GetRotaterEndpos(pivot, pDelegate->m_nRotaterLength, m_dAngle);
        pSketch->DrawLine(&pen, pivot.x, pivot.y, e.x, e.y);
    }
}

void CUCObj::ShowSketch(CDelegate *pDelegate, __qx_point_ from, __qx_point_ to) noexcept
{
    QxgContext *dc = contextOf(pDelegate);
    if (!dc)
        return;
    __qx_rect r = {from.x, from.y, to.x, to.y};
    // Normalizing lets the band be dragged in any direction.
    qxNormalizeRect(&r);
    m_hStroke = qxgDrawRect(dc, r, 0, m_hStroke);
}

QxgStroke *CUCObj::DrawBorder(void *dc, __qx_rgba_ &colour, int width, int style,
                              void *piece) noexcept
{
    auto *context = static_cast<QxgContext *>(dc);
    // Without a context, the given piece is returned unchanged.
    if (!context)
        return static_cast<QxgStroke *>(piece);
    auto *old = static_cast<QxgStroke *>(piece);
    // Without the border style, a dummy takes the piece's place.
    if (!(m_nStyle & UCS_BORDER))
        return qxgDrawDummy(context, old);
    __g_pen_ pen = {width, colour, style};
    PenScope s(context, &pen);
    // The border is the unturned m_rcCtrl.
    return qxgDrawRect(context, m_rcCtrl, 0, old);
}
