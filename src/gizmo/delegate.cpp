// delegate.cpp - CDelegate: binds a window, owns the drawing context and
// the three marks, carries the handle sizes and colours.
#include "gizmo_internal.h"

using namespace qx::gizmo;

// Handle sizes are in pixels. There is no context and no bound window until Create succeeds.
// Edition state starts at 1 while design mode starts at 0.
CDelegate::CDelegate() noexcept
    : m_nExtenderSize(6), m_nGrabberSize(6), m_nRotaterLength(22), m_clrGrabber(rgba(0, 129, 255)),
      m_clrExtender(rgba(155, 0, 0)), m_clrRotater(rgba(0, 123, 255)), m_nPenWidth(1),
      m_dc(nullptr), m_nDesignMode(0), m_nEditionState(1), m_hBindWnd(nullptr)
{
}

// Delegating to the default constructor first gives every member a value before the assignment
// overwrites them.
CDelegate::CDelegate(const CDelegate &other) noexcept : CDelegate()
{
    *this = other;
}

CDelegate &CDelegate::operator=(const CDelegate &other) noexcept
{
    if (this == &other)
        return *this;
    m_nExtenderSize = other.m_nExtenderSize;
    m_nGrabberSize = other.m_nGrabberSize;
    m_nRotaterLength = other.m_nRotaterLength;
    m_clrGrabber = other.m_clrGrabber;
    m_clrExtender = other.m_clrExtender;
    m_clrRotater = other.m_clrRotater;
    m_nPenWidth = other.m_nPenWidth;
    // The context pointer and the window handle are copied as plain pointers, so the copy refers
    // to the same context as the original.
    m_dc = other.m_dc;
    m_nDesignMode = other.m_nDesignMode;
    m_nEditionState = other.m_nEditionState;
    m_sketchMark = other.m_sketchMark;
    m_rotatorMark = other.m_rotatorMark;
    m_extenderMark = other.m_extenderMark;
    m_hBindWnd = other.m_hBindWnd;
    return *this;
}

CDelegate::~CDelegate() = default;

// Returns 1 when bound and 0 otherwise. A width or height of zero or less takes the client size: a
// 640x480 client with width 0 and height 300 gives a 640x300 context.
int CDelegate::Create(HWND hWnd, QX_CONTEXT_TYPE type, int width, int height) noexcept
{
    if (!hWnd || m_dc)
        return 0; // no window, or already bound
    const __qx_rect rect = qxwGetClientRect(hWnd);
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0)
        return 0;
    if (width <= 0)
        width = rect.right - rect.left;
    if (height <= 0)
        height = rect.bottom - rect.top;
    m_dc = qxgCreateContext(hWnd, width, height, type, 0);
    if (!m_dc)
        return 0;
    // Every mark's Destroy copes with a mark that was never created, so Destroy can undo a partial
    // setup here.
    if (!m_rotatorMark.Create(m_dc) || !m_extenderMark.Create(m_dc) || !m_sketchMark.Create(m_dc)) {
        Destroy();
        return 0;
    }
    // The window is recorded only after every step has succeeded.
    m_hBindWnd = hWnd;
    return 1;
}

void CDelegate::Destroy() noexcept
{
    // The marks erase their pieces through m_dc, so they must go before the context is destroyed.
    m_rotatorMark.Destroy();
    m_extenderMark.Destroy();
    m_sketchMark.Destroy();
    qxgDestroyContext(m_dc);
    m_dc = nullptr;
    m_hBindWnd = nullptr;
}

void CDelegate::SetDesignMode(int mode, int refresh) noexcept
{
    if (mode == m_nDesignMode)
        return;
    m_nDesignMode = mode;
    // Any non-zero mode turns editing on (1), and mode 0 turns it off.
    m_nEditionState = mode != 0;
    if (m_dc) {
        // Clearing the context makes every piece handle stale, the marks'
        // too: they are forgotten without erasing.
        qxgClear(m_dc, 0xE0E0000u, 0);
        m_extenderMark.Erase(0);
        m_rotatorMark.Erase(0);
        m_sketchMark.Erase(0);
    }
    if (refresh)
        Update(2);
}

void CDelegate::SetEditionState(int state, int refresh) noexcept
{
    // An unchanged state returns early, so no refresh happens even when one is asked for.
    if (state == m_nEditionState)
        return;
    m_nEditionState = state;
    if (refresh)
        Update(2);
}
