// indicater.cpp - CIndicater, a hyperlink label.  Opening the URL starts
// the opener program (xdg-open) with the URL as its one argument, never
// through a shell, so no character of the URL is interpreted.
#include "gizmo_internal.h"

#include "qx_guard.h"

#include <mutex>
#include <new>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawnp so the opener inherits the caller's environment.
extern char **environ;

using namespace qx::gizmo;

namespace {

constexpr int kIndicaterTag = 0;

// Guards both the opener program and the pending list; qxSetUrlOpener and OpenURL both take it.
std::mutex openerLock;
std::string &opener()
{
    static std::string program = "xdg-open";
    return program;
}

// Openers started and not yet reaped.  The library starts no threads and
// never blocks the caller on the browser: finished openers are collected
// without waiting on the next call.
std::vector<pid_t> &pending()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapFinished() noexcept
{
    auto &pids = pending();
    for (size_t i = 0; i < pids.size();) {
        int status;
        // Any non-zero result, a reaped child or an error, drops the pid. The last entry is
        // swapped in and checked at the same index, so the order is not kept.
        if (waitpid(pids[i], &status, WNOHANG) != 0) {
            pids[i] = pids.back();
            pids.pop_back();
        } else {
            ++i;
        }
    }
}

} // namespace

extern "C" QX_API void qxSetUrlOpener(const char *program) noexcept
{
    std::lock_guard<std::mutex> hold(openerLock);
    // A null or empty program restores the default opener.
    const char *chosen = program && *program ? program : "xdg-open";
    qx::guarded(false, [&] { return !(opener() = chosen).empty(); });
}

CIndicater::CIndicater() noexcept
{
    m_objType = 0;
    m_rcCtrl = {16, 16, 116, 46};
}

CIndicater::~CIndicater() = default;

void CIndicater::SetURLText(const char *url) noexcept
{
    m_strURL = url;
    m_nChanged |= UCC_URL;
}

void CIndicater::OnMouseEnter() noexcept
{
    // Hover is tracked only on labels with the link style.
    if (!(m_nStyle & UCS_LINK))
        return;
    m_nState |= UST_HOVERED;
    m_nChanged |= UCC_HOVER;
}

void CIndicater::OnMouseLeave() noexcept
{
    if (!(m_nStyle & UCS_LINK))
        return;
    m_nState &= ~UST_HOVERED;
    m_nChanged |= UCC_HOVER;
}

void CIndicater::OnMouseClick() noexcept
{
    if (m_nStyle & UCS_LINK)
        OpenURL();
}

int CIndicater::OpenURL() noexcept
{
    // Returns 1 once the opener has started; that says nothing about whether the URL was opened.
    if (!(m_nStyle & UCS_LINK) || m_strURL.IsEmpty())
        return 0;
    std::lock_guard<std::mutex> hold(openerLock);
    // Openers started by earlier calls are collected here, under the lock.
    reapFinished();
    return qx::guarded(0, [&] {
        pending().reserve(pending().size() + 1); // so the push below cannot fail
        // The local copy gives argv writable storage for the program name.
        std::string program = opener();
        char *argv[] = {program.data(), const_cast<char *>(m_strURL.GetBuffer()), nullptr};
        pid_t pid;
        // posix_spawnp looks the program up on PATH. The child's exit is collected later by
        // reapFinished.
        if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            return 0;
        pending().push_back(pid);
        return 1;
    });
}

void CIndicater::EnableAnimation(int on, CDelegate *) noexcept
{
    // Only the style bit changes; Beat does nothing.
    m_nStyle = on ? (m_nStyle | UCS_ANIMATION) : (m_nStyle & ~UCS_ANIMATION);
}

void CIndicater::Beat(CDelegate *) noexcept
{
}

int CIndicater::SetCursor(HWND hwnd, int code, unsigned hit) noexcept
{
    if (code == 0 || !(m_nStyle & UCS_LINK))
        return CUCObj::SetCursor(hwnd, code, hit);
    if (!hwnd)
        return 0;
    __qx_point_ p = qxwGetCursorPos(hwnd); // already client coordinates
    // The hand is shown only when IsPointInside_ accepts the cursor point.
    if (!IsPointInside_(p))
        return 0;
    qxwSetCursorShape(hwnd, QXW_CURSOR_HAND);
    return 1;
}

CUCObj *CIndicater::Clone(CUCObj *twin) noexcept
{
    // With no twin, a new CIndicater is made and filled from this one, or null is returned if
    // allocation fails. Otherwise this object takes the twin's base and URL, and the twin is
    // returned even when nothing was copied.
    if (!twin)
        return cloneNew<CIndicater>(this);
    if (CIndicater *other = twinOf<CIndicater>(m_objType, twin)) {
        CopyBase(*other);
        m_strURL = other->m_strURL;
    }
    return twin;
}

int CIndicater::Serialize(void *stream, int load) noexcept
{
    int64_t mark = 0;
    // Saving writes the block start, the base fields, the URL and the block end. The chain stops
    // at the first failure and returns 0.
    if (!load)
        return CDiskHelper::BEGIN_OBJ_OUT_E1(stream, kIndicaterTag, kVersion, &mark) &&
               CUCObj::Serialize(stream, 0) && CDiskHelper::Write(stream, m_strURL) &&
               CDiskHelper::END_OBJ_OUT_E1(stream, kIndicaterTag, mark);
    int version = 0;
    char url[128];
    CUtString text;
    // If any load step fails, the base part is put back and m_strURL is left alone, so a failed
    // load leaves the object as it was.
    BaseSnapshot before(*this);
    if (!(CDiskHelper::BEGIN_OBJ_IN_E1(stream, kIndicaterTag, &version, nullptr) &&
          knownVersion(version) && CUCObj::Serialize(stream, 1) &&
          CDiskHelper::Read(stream, url, 128) &&
          CDiskHelper::END_OBJ_IN_E1(stream, kIndicaterTag) && text.Assign(url))) {
        before.restore();
        return 0;
    }
    m_strURL = static_cast<CUtString &&>(text);
    m_nChanged |= UCC_URL;
    return 1;
}
