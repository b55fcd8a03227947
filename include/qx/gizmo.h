/*
 * gizmo.h - interactive overlay controls (C++ only: the SDK's one class API).
 *
 * Contents:
 *   codes                 hit codes, style / state / change bits, window
 *                         message, mouse-key and cursor codes
 *   QxGraphicDescriptor   the record a drag works on
 *   CLeadMark, CRotatorMark, CSketchMark   painters of handles, rotation
 *                         handles and rubber bands (held by CDelegate)
 *   CDelegate             binds a window (QxWindow of canvo.h), owns the
 *                         drawing context and the marks; the host derives
 *                         from it and supplies Update and four more
 *   CUCObj                base of every control: rectangle, angle, style,
 *                         hit tests, tracking steps, outline, stream
 *   CCaliber              a control carrying an alignment (gizmo/caliber.h)
 *   CIndicater, CReacter  hyperlink label; base of controls reacting to
 *                         focus, keys and mouse (gizmo/indicater.h, reacter.h)
 *
 * Coordinates.  Controls keep their geometry in canvas coordinates (the
 * picture's); hit tests, handles and the drag descriptor work in display
 * (window client) coordinates; the context's transform of the control's
 * layer converts between them.  Rectangles are inclusive; angles are in
 * degrees, positive from +x towards +y (clockwise on the screen).
 *
 * Tracking.  The host runs the drag: on a button press it asks HitTest what
 * lies under the pointer, makes a descriptor (CreateGraphicDescriptor), and
 * on each move calls OnPositionChange (body or grabber), OnExtenderChange
 * (corner handle i; for a turned control the host first turns the pointer
 * back by -angle about the descriptor's centre) or OnRotationChange, and
 * ShowSketch to draw the rubber band; on release OnEndTrack commits and
 * DestroyGraphicDescriptor frees the descriptor.
 *
 * What the host overrides: CDelegate::Update and the four host operations
 * after SetEditionState (pure); in a CCaliber, Extension, AcceptImage and
 * usually Inspect and GetResult; any other virtual operation it wants to
 * change (MsgProc and the CReacter event handlers are empty hooks).
 *
 * Failures show as results (0 from Serialize and Create, null from
 * CreateGraphicDescriptor and Clone); stated preconditions stop a
 * diagnostic build and take a safe path in every other.  No member throws.
 * All calls come from the window's user-interface thread; CDelegate's UI
 * lock is there for hosts that touch controls from other threads, the
 * library never takes it.
 *
 * Streams: Serialize writes one tagged, versioned block per control
 * through CDiskHelper (persto.h); loading reads everything into a temporary
 * and changes the control only when the whole block was read.
 *
 * qx.h includes this header only when compiled as C++.
 */
#ifndef QX_GIZMO_H
#define QX_GIZMO_H

#ifndef __cplusplus
#error "gizmo.h is a C++ header"
#endif

#include "canvo.h"
#include "colx.h"
#include "persto.h"
#include "qxtypes.h"
#include "textel.h"

#include <mutex>

/* ---- codes -------------------------------------------------------------- */

/* HitTest results; 0 .. GetExtenderCount() - 1 are the corner handles. */
#define HIT_BODY (-1)
#define HIT_GRABBER (-2)
#define HIT_ROTATER (-3)
#define HIT_NONE (-100)

/* m_nStyle bits. */
#define UCS_ENABLED 0x1
#define UCS_VISIBLE 0x2
#define UCS_ANIMATION 0x40 /* CIndicater */
#define UCS_POSFIXED 0x8
#define UCS_SIZEFIXED 0x10
#define UCS_ROTATABLE 0x20
#define UCS_BORDER 0x80 /* CReacter: its sunken border */
#define UCS_KEEPASPECT 0x400
#define UCS_LINK 0x800 /* CIndicater */
#define UCS_DEFAULT 0x83

/* m_nState bits. */
#define UST_TEXTCOLOR 0x1
#define UST_BODYCOLOR 0x2
#define UST_TRANSIENT 0x20 /* cleared whenever the selection changes */
#define UST_OUTLINE 0x80
#define UST_FILL 0x200
#define UST_LOCKED 0x10000
#define UST_SELECTED 0x20000
#define UST_FOCUSED 0x40000 /* CReacter */
#define UST_HOVERED 0x80000 /* CIndicater */

/* m_nChanged bits. */
#define UCC_ENABLE 0x1
#define UCC_VISIBLE 0x20002
#define UCC_BORDER 0x80
#define UCC_CAPTION 0x100
#define UCC_LOCK 0x10000
#define UCC_SELECT 0x20000
#define UCC_HOVER 0x80000
#define UCC_URL 0x800000
#define UCC_GEOMETRY 0x1000000
#define UCC_TRANSPARENCE 0x2000000
#define UCC_COLOR 0x4000000
#define UCC_ALL (-1)

/* Layers the controls and the marks draw into. */
#define QX_LAYER_CONTROLS 0x20000
#define QX_LAYER_SKETCH 0x80000

/* SetCtrlRectEx flags. */
#define UCR_KEEP_LEFT 2
#define UCR_KEEP_TOP 4
#define UCR_SHIFT_RIGHT 8
#define UCR_SHIFT_BOTTOM 0x10
#define UCR_NOTHING 30

/* Window messages, mouse-key flags and cursors with their documented Windows
 * values, for hosts that translate their toolkit's events. */
#ifndef WM_SETFOCUS
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MOUSELEAVE 0x02A3
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#endif
#ifndef IDC_ARROW
#define IDC_ARROW 32512
#define IDC_CROSS 32515
#define IDC_SIZEWE 32644
#define IDC_SIZEALL 32646
#define IDC_HAND 32649
#endif

/* The window a delegate binds (canvo's window record). */
typedef QxWindow *HWND;

/* What GetHotRect is asked for; it does not change the result. */
typedef enum TRACK_TYPE {
    TRACK_EXTENDER = 0,
    TRACK_GRABBER = 1,
    TRACK_ROTATER = 2,
    TRACK_CAPTION = 3
} TRACK_TYPE;

/* The drag record (display coordinates): corners c[0] (left, top), c[1]
 * (right, top), c[2] (right, bottom), c[3] (left, bottom) of the upright
 * control rectangle; centre and angle only for rotatable controls. */
typedef struct QxGraphicDescriptor {
    __qx_point_ c[4];
    __qx_point_ centre;
    double angle;
} QxGraphicDescriptor;

class CUCObj;

/* ---- marks --------------------------------------------------------------
 * Painters of transient graphics.  Each remembers the pieces it drew and
 * erases them on request.  They own a store of piece handles that Destroy
 * frees; a copy shares it, so exactly one copy is destroyed. */

class QX_API CLeadMark {
public:
    CLeadMark() noexcept;
    CLeadMark &operator=(const CLeadMark &) noexcept = default;
    CLeadMark(const CLeadMark &) noexcept = default;

    int Create(void *dc) noexcept;
    void Destroy() noexcept;
    void Erase(int bErase) noexcept;
    /* kind: 1 circle, 2 triangle, 3 diamond, 4 arrow, 5 "+", 6 "x",
     * anything else a square, inside rect turned by angle about its centre
     * (the circle is not turned).  pen and brush may be null. */
    void Draw(int kind, __qx_rect *rect, float angle, __g_pen_ *pen, __g_brush_ *brush,
              int outlineOnly) noexcept;
    void Prepare() noexcept;
    void Commit() noexcept;
    /* Pieces drawn since the last Erase. */
    int GetPieceCount() const noexcept;

private:
    void DrawCircle(__qx_rect *rect, __g_pen_ *pen, __g_brush_ *brush, int outlineOnly) noexcept;
    void DrawPolygon(__qx_point_ *points, int n, __g_pen_ *pen, __g_brush_ *brush,
                     int outlineOnly) noexcept;
    void DrawArrow(__qx_rect *rect, float angle, __g_pen_ *pen, __g_brush_ *brush,
                   int outlineOnly) noexcept;
    void DrawCross(__qx_point_ *points, __g_pen_ *pen) noexcept;
    void Keep(QxgStroke *piece) noexcept;

    QxCluster *m_cluster;
    QxgContext *m_dc;
    int m_nLayer;
};

class QX_API CRotatorMark {
public:
    CRotatorMark() noexcept;
    CRotatorMark &operator=(const CRotatorMark &) noexcept = default;
    CRotatorMark(const CRotatorMark &) noexcept = default;

    int Create(void *dc) noexcept;
    void Destroy() noexcept;
    /* A line from centre to the point at length along angle, and a disc of
     * diameter size there; drawing again updates the same three pieces. */
    void Draw(__qx_point_ centre, double angle, int length, int size, __g_pen_ *pen,
              __g_brush_ *brush) noexcept;
    void Erase(int bErase) noexcept;

private:
    QxgStroke *m_hLine;
    QxgStroke *m_hDisc;
    QxgStroke *m_hRing;
    QxgContext *m_dc;
};

class QX_API CSketchMark {
public:
    CSketchMark() noexcept;
    CSketchMark &operator=(const CSketchMark &) noexcept = default;
    CSketchMark(const CSketchMark &) noexcept = default;

    int Create(void *dc) noexcept;
    void Destroy() noexcept;
    void Erase(int bErase) noexcept;
    void Prepare() noexcept;
    void Commit() noexcept;
    /* Each primitive is drawn with the pen (null: the default pen), then,
     * except points, a second time in the inverted colour with the
     * alternate dash, so the band shows on any background. */
    void DrawPoint(__g_pen_ *pen, int x, int y) noexcept;
    void DrawLine(__g_pen_ *pen, int x0, int y0, int x1, int y1) noexcept;
    void DrawArc(__g_pen_ *pen, int cx, int cy, int r, float start, float end) noexcept;
    void DrawRect(__g_pen_ *pen, int l, int t, int r, int b) noexcept;
    void DrawEllipse(__g_pen_ *pen, int cx, int cy, int rx, int ry, float angle) noexcept;
    void DrawCircle(__g_pen_ *pen, int cx, int cy, int r) noexcept;
    void DrawPolyline(__g_pen_ *pen, __qx_point_ *points, int n) noexcept;
    void DrawPolygon(__g_pen_ *pen, __qx_point_ *points, int n) noexcept;
    int GetPieceCount() const noexcept;

private:
    template <typename DrawFn> void Twice(__g_pen_ *pen, bool second, DrawFn draw) noexcept;

    QxCluster *m_cluster;
    QxgContext *m_dc;
    __g_pen_ m_penDefault;
    int m_nLayer;
};

/* ---- delegate ------------------------------------------------------------- */

class QX_API CDelegate {
public:
    CDelegate() noexcept;
    /* Copies every field but the lock (each delegate has its own): a copy
     * shares the context and the marks, so exactly one copy calls Destroy. */
    CDelegate(const CDelegate &other) noexcept;
    CDelegate &operator=(const CDelegate &other) noexcept;

    /* Does not destroy the context: Destroy does. */
    virtual ~CDelegate();
    /* Binds hwnd: a context of width x height (0 or below: the client
     * size) and the three marks.  1, or 0 for a null window, an empty
     * client area or a context that cannot be made.  A delegate that is
     * already bound answers 0 and keeps its context, marks and window
     * (replacing them would leak the old context and strand the controls
     * drawn into it): Destroy first to bind another window. */
    virtual int Create(HWND hWnd, QX_CONTEXT_TYPE type, int width, int height) noexcept;
    virtual void Destroy() noexcept;
    /* Host: refresh the view (the library passes 2). */
    virtual void Update(int how) = 0;
    virtual void SetDesignMode(int mode, int refresh) noexcept;
    virtual void SetEditionState(int state, int refresh) noexcept;
    /* Host operations the library never calls, for the host's own
     * bookkeeping of its controls. */
    virtual int AddObject(CUCObj *obj) = 0;
    virtual int RemoveObject(CUCObj *obj) = 0;
    virtual CUCObj *ObjectAt(__qx_point_ display) = 0;
    virtual int TrackMouse(unsigned message, unsigned flags, __qx_point_ display) = 0;

    QxgContext *GetDC() const noexcept { return m_dc; }
    HWND GetBindWnd() const noexcept { return m_hBindWnd; }
    CSketchMark *GetSketchMark() noexcept { return &m_sketchMark; }
    CRotatorMark *GetRotatorMark() noexcept { return &m_rotatorMark; }
    CLeadMark *GetExtenderMark() noexcept { return &m_extenderMark; }
    std::recursive_mutex *GetLockUI() noexcept { return &m_csUI; }
    void LockUI() noexcept { m_csUI.lock(); }
    void UnlockUI() noexcept { m_csUI.unlock(); }
    int IsEditionLocked() const noexcept { return m_nEditionState; }
    int GetDesignMode() const noexcept { return m_nDesignMode; }

    int m_nExtenderSize;
    int m_nGrabberSize;
    int m_nRotaterLength;
    __qx_rgba_ m_clrGrabber;
    __qx_rgba_ m_clrExtender;
    __qx_rgba_ m_clrRotater;
    int m_nPenWidth;

protected:
    QxgContext *m_dc;
    int m_nDesignMode;
    std::recursive_mutex m_csUI;
    int m_nEditionState;
    CSketchMark m_sketchMark;
    CRotatorMark m_rotatorMark;
    CLeadMark m_extenderMark;
    HWND m_hBindWnd;
};

/* ---- control base ------------------------------------------------------------- */

class QX_API CUCObj {
public:
    CUCObj() noexcept;
    CUCObj(const CUCObj &other) noexcept = default;
    CUCObj &operator=(const CUCObj &other) noexcept = default;

    virtual ~CUCObj();
    /* Stores name and id, and style when it is 0 or above; returns 1. */
    virtual int Create(const char *name, unsigned id, int style) noexcept;
    /* Forgets the outline (its pieces stay in the context until it is
     * cleared) and marks everything changed. */
    virtual void Destroy() noexcept;
    /* load 0 writes the control, non-zero reads it; 1 or 0.  Loading
     * normalises the stored rectangle (left <= right, top <= bottom) and
     * marks everything changed, so the next Show redraws the control from
     * what was read: a control's rectangle is always normalised (every
     * setter normalises it), so a rectangle other than normalised can
     * neither be set nor stored. */
    virtual int Serialize(void *stream, int load) noexcept;
    /* Copies twin's properties into this control and returns twin; with a
     * null twin, a new control of this class filled from this one. */
    virtual CUCObj *Clone(CUCObj *twin) noexcept;
    /* Width and height are capped at 0x1FFFF. */
    virtual void SetCtrlRect(int x, int y, unsigned width, unsigned height) noexcept;
    virtual void SetCtrlPos(int x, int y) noexcept;
    virtual void SetStyle(int style) noexcept;
    virtual void SetState(int state) noexcept;
    virtual void SetEnable(int on) noexcept;
    virtual void SetVisible(int on) noexcept;
    virtual void Lock(int on) noexcept;
    virtual void SetPosFixed(int on) noexcept;
    virtual void SetSizeFixed(int on) noexcept;
    virtual void SetRotatable(int on) noexcept;
    virtual void SetSelectState(int on) noexcept;
    /* Clamped to 0 .. 100. */
    virtual void SetTransparence(int value) noexcept;
    virtual void SetLineWidth(int width) noexcept;
    virtual void SetLineType(LINE_TYPE type) noexcept;
    virtual void SetTextColor(__qx_rgba_ &colour) noexcept;
    virtual void SetBodyColor(__qx_rgba_ &colour) noexcept;
    /* Degrees; a NaN or infinite angle is ignored. */
    virtual void SetRotationAngle(double angle) noexcept;
    virtual __qx_rgba_ GetCurTextColor() noexcept;
    virtual __qx_rgba_ GetCurBodyColor() noexcept;
    virtual __qx_rgba_ GetCurBorderColor() noexcept;
    virtual __qx_rgba_ GetCurFillColor() noexcept;
    /* Draws or updates the outline when something changed (or always with
     * force; a forced redraw also reuses the outline's pieces when they are
     * still in the context).  The base control draws its outline when the
     * state has UST_OUTLINE and UST_BODYCOLOR (a body colour was set), and
     * fills it white when the state has UST_FILL and UST_BODYCOLOR. */
    virtual void Show(CDelegate *pDelegate, int reserved, int force) noexcept;
    virtual void Move(double dx, double dy) noexcept;
    virtual void Move(_qx_dim_ &d) noexcept;
    /* Hook for window messages; the base handles none and returns 0. */
    virtual int MsgProc(unsigned message, unsigned wParam, long lParam) noexcept;
    /* 1 when the canvas point lies inside the turned control rectangle. */
    virtual int IsPointInside_(__qx_point_ &p) noexcept;
    virtual __qx_rect GetCurRect() noexcept;
    /* p in display coordinates.  Hidden: HIT_NONE.  Then the corner
     * handles (0 .. 3), then, on a rotatable control, the rotation handle
     * (HIT_ROTATER), then the body (HIT_BODY, the turned rectangle), else
     * HIT_NONE.  The rotation handle comes before the body because it lies
     * m_nRotaterLength (22 px) from the centre, inside the body of any
     * larger control, where a body-first test would never reach it. */
    virtual int HitTest(CDelegate *pDelegate, __qx_point_ p) noexcept;
    virtual int CheckHit(CDelegate *pDelegate, __qx_point_ p) noexcept;
    /* Chooses the window's cursor for a hit code; 1 when it chose one. */
    virtual int SetCursor(HWND hwnd, int code, unsigned hit) noexcept;
    virtual void ShowExtender(CDelegate *pDelegate, CLeadMark *pMark, int withGrabber) noexcept;
    virtual void ShowRotater(CDelegate *pDelegate, CRotatorMark *pMark) noexcept;
    virtual void ShowSketch(CDelegate *pDelegate, __qx_point_ from, __qx_point_ to) noexcept;
    virtual void ShowSketch(CDelegate *pDelegate, CSketchMark *pSketch, void *descriptor, int mode,
                            __qx_point_ p) noexcept;
    virtual int OnPositionChange(void *src, void *reserved, void *dst, __qx_point_ p,
                                 _qx_dim_ &d) noexcept;
    virtual int OnExtenderChange(void *src, void *dst, int handle, __qx_point_ &p) noexcept;
    virtual int OnRotationChange(void *reserved, void *descriptor, __qx_point_ &p) noexcept;
    virtual void OnBeginTrack(CDelegate *pDelegate, void *descriptor, __qx_point_ p,
                              int hit) noexcept;
    virtual void OnEndTrack(CDelegate *pDelegate, void *descriptor, __qx_point_ p,
                            int hit) noexcept;
    virtual void DestroyGraphicDescriptor(void *descriptor) noexcept;
    /* A QxGraphicDescriptor filled from the control, or null. */
    virtual void *CreateGraphicDescriptor(CDelegate *pDelegate) noexcept;
    virtual void CopyGraphicDescriptor(void *const src, void *dst) noexcept;
    virtual __qx_rect GetGrabberRect(CDelegate *pDelegate, _qx_size_ size) noexcept;
    virtual __qx_rect GetExtenderRect(CDelegate *pDelegate, int handle, _qx_size_ size) noexcept;
    virtual __qx_rect GetRotaterRect(CDelegate *pDelegate, __qx_point_ &centre, double angle,
                                     _qx_size_ size) noexcept;
    virtual __qx_rgba_ GetCurGrabberColor(CDelegate *pDelegate) noexcept;
    virtual __qx_rgba_ GetCurExtenderColor(CDelegate *pDelegate) noexcept;
    virtual __qx_rgba_ GetCurRotaterColor(CDelegate *pDelegate) noexcept;
    virtual int GetExtenderCount() noexcept;

    int GetSubclassType() const noexcept { return m_objType; }
    int GetID() const noexcept { return m_nID; }
    void SetID(int id) noexcept { m_nID = id; }
    int GetLayer() const noexcept { return m_nLayer; }
    void SetLayer(int layer) noexcept;
    const char *GetName() const noexcept { return m_strName; }
    void SetName(const char *name) noexcept { m_strName = name; }
    int GetStyle() const noexcept { return m_nStyle; }
    int GetState() const noexcept { return m_nState; }
    void ClearState() noexcept { SetState(0); }
    int IsEnabled() const noexcept { return (m_nStyle & UCS_ENABLED) != 0; }
    int IsVisible() const noexcept { return (m_nStyle & UCS_VISIBLE) != 0; }
    int IsLocked() const noexcept { return (m_nState & UST_LOCKED) != 0; }
    int IsPosFixed() const noexcept { return (m_nStyle & UCS_POSFIXED) != 0; }
    int IsSizeFixed() const noexcept { return (m_nStyle & UCS_SIZEFIXED) != 0; }
    int IsRotatable() const noexcept { return (m_nStyle & UCS_ROTATABLE) != 0; }
    int IsSelected() const noexcept { return (m_nState & UST_SELECTED) != 0; }
    int GetTransparence() const noexcept { return m_nTransparence; }
    __qx_rgba_ GetTextColor() const noexcept { return m_clrText; }
    __qx_rgba_ GetBodyColor() const noexcept { return m_clrBody; }
    int GetLineWidth() const noexcept { return m_nLineWidth; }
    LINE_TYPE GetLineType() const noexcept { return m_nLineType; }
    __qx_rect GetClientRect() const noexcept { return m_rcCtrl; }
    __qx_rect GetCtrlRect() const noexcept { return m_rcCtrl; }
    int GetChanged() const noexcept { return m_nChanged; }
    QxgStroke *GetStroke() const noexcept { return m_hStroke; }
    void SetCtrlRect(__qx_rect rect) noexcept;
    void SetCtrlRect(__qx_point_ a, __qx_point_ b) noexcept;
    void SetCtrlRectEx(int left, int top, int right, int bottom, int flags) noexcept;
    void SetCtrlPos(__qx_point_ p) noexcept { SetCtrlPos(p.x, p.y); }
    __qx_point_ GetCtrlPos() const noexcept { return {m_rcCtrl.left, m_rcCtrl.top}; }
    double GetRotationAngle() const noexcept { return m_dAngle; }
    __qx_rect GetHotRect(_qx_size_ &size, __qx_point_ &p, TRACK_TYPE kind) noexcept;
    void UpdateVisibility(CDelegate *pDelegate) noexcept;
    QxgStroke *DrawBorder(void *dc, __qx_rgba_ &colour, int width, int style, void *piece) noexcept;
    static __qx_point_ GetRotaterEndpos(__qx_point_ centre, int length, double angle) noexcept;

    /* Selection tests for derived controls, in display integers. */
    static int IsLineSelected(__qx_point_ a, __qx_point_ b, __qx_point_ p) noexcept;
    static int IsLineSelected_(__qx_line_ line, __qx_point_ p) noexcept;
    static int IsPolylineSelected(const __qx_point_ *points, int n, int closed,
                                  __qx_point_ p) noexcept;
    static int IsPointInPolygon(int x, int y, const __qx_point_ *points, int n) noexcept;
    static int IsCircleSelected_(__qx_point_ centre, int r, __qx_point_ p) noexcept;
    static int IsArcSelected_(__qx_point_ centre, int r, double start, double end,
                              __qx_point_ p) noexcept;
    static int IsEllipseSelected_(__qx_point_ centre, int rx, int ry, __qx_point_ p) noexcept;

protected:
    void SetDefaults() noexcept;
    /* The four corners of m_rcCtrl turned about its centre by m_dAngle. */
    void GetTurnedCorners(__qx_point_ out[4]) const noexcept;
    /* m_rcCtrl in display coordinates of the control's layer. */
    __qx_rect GetDisplayRect(CDelegate *pDelegate) noexcept;
    /* Copies twin's base properties into this control. */
    void CopyBase(const CUCObj &twin) noexcept;
    /* Draws the outline polygon into m_hStroke (fill piece, outline piece). */
    void DrawOutline(CDelegate *pDelegate, __qx_point_ polygon[4], bool fill,
                     bool outline) noexcept;
    void SetStyleBit(int bit, int on, int changed) noexcept;

    int m_nID;
    int m_objType;
    int m_nStyle;
    int m_nState;
    int m_nTransparence;
    int m_nLayer;
    CUtString m_strName;
    __qx_rect m_rcCtrl;
    double m_dAngle;
    int m_nExtenderCount;
    int m_nChanged;
    QxgStroke *m_hStroke;
    LINE_TYPE m_nLineType;
    int m_nLineWidth;
    __qx_rgba_ m_clrText;
    __qx_rgba_ m_clrBody;
};

/* ---- caliber -------------------------------------------------------------------
 * A control carrying an alignment: a displacement and a rotation about a
 * centre.  Geometry laid out on a reference picture goes through Transform
 * to land where the part now lies.  Abstract: the host class supplies
 * Extension and AcceptImage (and usually Inspect and GetResult). */

class QX_API CCaliber : public CUCObj {
public:
    CCaliber() noexcept;
    CCaliber(const CCaliber &other) noexcept = default;
    CCaliber &operator=(const CCaliber &other) noexcept = default;

    ~CCaliber() override;
    int Serialize(void *stream, int load) noexcept override;
    /* Copies twin (a caliber of the same type) into this one; null gives
     * null, as a caliber cannot make another of the host's class. */
    CUCObj *Clone(CUCObj *twin) noexcept override;
    /* The outline follows the alignment. */
    void Show(CDelegate *pDelegate, int reserved, int force) noexcept override;
    /* As CUCObj's, and HIT_GRABBER over the grabber. */
    int HitTest(CDelegate *pDelegate, __qx_point_ p) noexcept override;
    void OnEndTrack(CDelegate *pDelegate, void *descriptor, __qx_point_ p,
                    int hit) noexcept override;

    virtual void Reset() noexcept;
    virtual void BeginAlign() noexcept;
    /* type 0 both displacements, 1 x only, 2 y only; they accumulate. */
    virtual void Offset(double dx, double dy, int type) noexcept;
    virtual void Unbias(double cx, double cy, double angle) noexcept;
    virtual void EndAlign(int reserved) noexcept;
    virtual int Extension(int code, void *param) = 0;
    virtual int AcceptImage(int mode, void *image, int x, int y) = 0;
    virtual __qx_bool_ Inspect(int *result) noexcept;
    virtual __qx_bool_ InspectEx(void *const image, int x, int y, int *result) noexcept;
    virtual void *GetResult() noexcept;

    __qx_point_f64_ GetUnbiasOffset() const noexcept { return m_ptUnbiasOffset; }
    __qx_point_f64_ GetUnbiasCenter() const noexcept { return m_ptUnbiasCenter; }
    double GetUnbiasAngle() const noexcept { return m_dUnbiasAngle; }
    int GetAlignFlags() const noexcept { return m_nAlignFlags; }
    /* A null caption is ignored. */
    void SetCaption(const char *caption) noexcept;
    const char *GetCaption() const noexcept { return m_strCaption; }
    __qx_point_ GetCaptionAnchor() const noexcept { return m_ptAnchor; }
    __qx_rect GetCaptionAnchorRect(CDelegate *pDelegate) noexcept;

    /* Positions through the alignment: displacements whose flags are set,
     * then the rotation when it is set.  The array forms work in place;
     * the single-point forms giving __qx_point_ round half up. */
    void Transform(__qx_point_f_ *points, int n) noexcept;
    void Transform(__qx_point_ *points, int n) noexcept;
    void Transform(__qx_point_f64_ *points, int n) noexcept;
    __qx_point_ Transform(__qx_point_f64_ p) noexcept;
    __qx_point_ Transform(__qx_point_f_ p) noexcept;
    __qx_point_ Transform(__qx_point_ p) noexcept;
    void Transform(__qx_point_f_ p, __qx_point_f_ &out) noexcept;
    void Transform(__qx_point_f64_ p, __qx_point_f_ &out) noexcept;

    /* Smallest upright rectangle holding the points (all zero for none). */
    static __qx_rect GetPolygonRect(__qx_point_ *points, int n) noexcept;
    /* Copies the aligned region of source (a QxImage) into dest. */
    void CutImage(void *const source, int x, int y, int width, int height, void *dest) noexcept;
    /* Draws mask (a QxMask) at (x, y) moved and turned by the alignment. */
    QxgStroke *DrawMask(void *dc, void *const mask, int x, int y, void *piece) noexcept;

protected:
    __qx_point_ m_ptAnchor;
    __qx_point_f64_ m_ptUnbiasOffset;
    __qx_point_f64_ m_ptUnbiasCenter;
    double m_dUnbiasAngle;
    int m_nAlignFlags;
    CUtString m_strCaption;
};

/* ---- indicator ---------------------------------------------------------------
 * A hyperlink label: with style UCS_LINK it shows a hand cursor over
 * itself, marks itself hovered and opens its URL when clicked (xdg-open,
 * the URL passed as one argument, never through a shell). */

class QX_API CIndicater : public CUCObj {
public:
    CIndicater() noexcept;
    CIndicater(const CIndicater &other) noexcept = default;
    CIndicater &operator=(const CIndicater &other) noexcept = default;

    ~CIndicater() override;
    int Serialize(void *stream, int load) noexcept override;
    CUCObj *Clone(CUCObj *twin) noexcept override;
    /* code 0 or no link: CUCObj's; otherwise the hand over the control. */
    int SetCursor(HWND hwnd, int code, unsigned hit) noexcept override;

    virtual void OnMouseEnter() noexcept;
    virtual void OnMouseLeave() noexcept;
    virtual void OnMouseClick() noexcept;
    virtual void EnableAnimation(int on, CDelegate *pDelegate) noexcept;
    virtual void Beat(CDelegate *pDelegate) noexcept;

    void SetURLText(const char *url) noexcept;
    const char *GetURLText() const noexcept { return m_strURL; }
    /* Starts the opener on the URL; 1 when it was started, 0 when there
     * is no link, no URL or the opener could not be started. */
    int OpenURL() noexcept;
    int IsAnimationEnabled() const noexcept { return (m_nStyle & UCS_ANIMATION) != 0; }

protected:
    CUtString m_strURL;
};

/* Program that opens URLs for CIndicater::OpenURL; a host may point it at
 * another opener (one argument, the URL).  Null restores xdg-open. */
extern "C" QX_API void qxSetUrlOpener(const char *program) noexcept;

/* ---- reactor ------------------------------------------------------------------
 * Base of controls that react to focus, keys and mouse buttons: empty event
 * handlers, a hot key, a user pointer (never stored) and a sunken border. */

class QX_API CReacter : public CUCObj {
public:
    CReacter() noexcept;
    CReacter(const CReacter &other) noexcept = default;
    CReacter &operator=(const CReacter &other) noexcept = default;

    ~CReacter() override;
    int Serialize(void *stream, int load) noexcept override;
    CUCObj *Clone(CUCObj *twin) noexcept override;

    virtual void OnMouseEnter() noexcept;
    virtual void OnMouseLeave() noexcept;
    virtual void OnSetFocus() noexcept;
    virtual void OnKillFocus() noexcept;
    virtual void OnLButtonDown(unsigned flags, long point) noexcept;
    virtual void OnLButtonUp(unsigned flags, long point) noexcept;
    virtual void OnKeyDown(unsigned key, long flags) noexcept;
    virtual void OnKeyUp(unsigned key, long flags) noexcept;

    void SetBorder(int on) noexcept;
    int IsBorderVisible() const noexcept { return (m_nStyle & UCS_BORDER) != 0; }
    int IsFocused() const noexcept { return (m_nState & UST_FOCUSED) != 0; }
    void SetHotkey(unsigned key) noexcept { m_nHotkey = key; }
    unsigned GetHotkey() const noexcept { return m_nHotkey; }
    void SetUserData(void *data) noexcept { m_pUserData = data; }
    void *GetUserData() const noexcept { return m_pUserData; }
    using CUCObj::DrawBorder;
    /* Four shaded segment pairs inside rect (dark left and top, light right
     * and bottom), updating hStroke's pieces; returns the combined handle. */
    QxgStroke *DrawBorder(void *dc, __qx_rect rect, void *hStroke) noexcept;

protected:
    unsigned m_nHotkey;
    void *m_pUserData;
};

#endif /* QX_GIZMO_H */
