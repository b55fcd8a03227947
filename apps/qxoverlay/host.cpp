// host.cpp - OverlayHost: selection, mouse tracking, redraw and streams
// for the overlay controls.
#include "host.h"

#include <qx/geon.h>

// Ending the drag first frees the descriptors of the control being tracked while it is still
// alive; objects_ is destroyed only after this body runs.
OverlayHost::~OverlayHost()
{
    EndDrag();
    if (GetDC())
        Destroy();
}

// The argument is ignored. Each call counts itself in updates and invalidates the whole bound
// window.
void OverlayHost::Update(int)
{
    ++updates;
    qxwInvalidate(GetBindWnd(), nullptr);
}

// A null control is refused with 0. Otherwise the vector owns the control and deletes it when it
// is removed or replaced.
int OverlayHost::AddObject(CUCObj *obj)
{
    if (!obj)
        return 0;
    objects_.emplace_back(obj);
    return 1;
}

// The drag is ended and the control's stroke erased from the context before erase deletes the
// control, so tracking_ never points at freed memory. Returns 0 for a control the host does not
// hold.
int OverlayHost::RemoveObject(CUCObj *obj)
{
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->get() != obj)
            continue;
        if (tracking_ == obj)
            EndDrag();
        if (GetDC() && obj->GetStroke())
            qxgErase(GetDC(), obj->GetStroke(), -1, 0);
        objects_.erase(it);
        return 1;
    }
    return 0;
}

// The topmost control under the point: the selected one first, so its
// handles win over the bodies of others.
CUCObj *OverlayHost::ObjectAt(__qx_point_ display)
{
    CUCObj *sel = Selected();
    if (sel && sel->CheckHit(this, display) != HIT_NONE)
        return sel;
    // Controls added later are tried first.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if ((*it)->CheckHit(this, display) != HIT_NONE)
            return it->get();
    return nullptr;
}

CUCObj *OverlayHost::Selected() const
{
    for (auto &o : objects_)
        if (o->IsSelected())
            return o.get();
    return nullptr;
}

// Passing null, or a control that is not held, deselects every control.
void OverlayHost::Select(CUCObj *obj)
{
    for (auto &o : objects_)
        o->SetSelectState(o.get() == obj);
}

// Each descriptor goes back to the control that created it. Calling this with no drag running only
// resets the fields and erases the sketch.
void OverlayHost::EndDrag()
{
    if (tracking_) {
        tracking_->DestroyGraphicDescriptor(src_);
        tracking_->DestroyGraphicDescriptor(dst_);
    }
    tracking_ = nullptr;
    src_ = dst_ = nullptr;
    hit_ = HIT_NONE;
    m_sketchMark.Erase(1);
}

__qx_point_ OverlayHost::insideClient(__qx_point_ p) const
{
    const __qx_rect client = qxwGetClientRect(GetBindWnd());
    // A window with an empty client rectangle leaves the point unchanged.
    if (client.right <= client.left || client.bottom <= client.top)
        return p;
    // With a client area from 0 to 640, x = -5 becomes 0 and x = 700 becomes 639.
    p.x = p.x < client.left ? client.left : p.x >= client.right ? client.right - 1 : p.x;
    p.y = p.y < client.top ? client.top : p.y >= client.bottom ? client.bottom - 1 : p.y;
    return p;
}

int OverlayHost::TrackMouse(unsigned message, unsigned, __qx_point_ p)
{
    if (!GetDC())
        return 0;
    // A press always ends any earlier drag and selects the control under the pointer, or none. It
    // reports a change even when nothing is grabbed.
    if (message == WM_LBUTTONDOWN) {
        EndDrag();
        CUCObj *obj = ObjectAt(p);
        Select(obj);
        if (obj && !obj->IsLocked()) {
            int hit = obj->CheckHit(this, p);
            bool moves = hit == HIT_BODY || hit == HIT_GRABBER;
            // A fixed-position control refuses moves. A fixed-size control refuses every hit code
            // of zero or more, the codes the move branch sends to OnExtenderChange.
            if ((moves && obj->IsPosFixed()) || (hit >= 0 && obj->IsSizeFixed()))
                hit = HIT_NONE;
            if (hit != HIT_NONE) {
                // src keeps the control's state at the grab, and dst is edited on each move. A
                // drag starts only if both exist; otherwise both are destroyed.
                src_ = static_cast<QxGraphicDescriptor *>(obj->CreateGraphicDescriptor(this));
                dst_ = static_cast<QxGraphicDescriptor *>(obj->CreateGraphicDescriptor(this));
                if (src_ && dst_) {
                    tracking_ = obj;
                    hit_ = hit;
                    start_ = p;
                    obj->OnBeginTrack(this, dst_, p, hit);
                } else {
                    obj->DestroyGraphicDescriptor(src_);
                    obj->DestroyGraphicDescriptor(dst_);
                    src_ = dst_ = nullptr;
                }
            }
        }
        Redraw();
        return 1;
    }
    // While a drag runs, the pointer counts as if it stayed inside the
    // window, so a control cannot be dragged out of sight and lost: the
    // point it was grabbed by always stays on the screen.
    if (tracking_ && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP))
        p = insideClient(p);
    if (message == WM_MOUSEMOVE) {
        qxwSetCursorPos(GetBindWnd(), p.x, p.y);
        if (!tracking_) {
            CUCObj *obj = ObjectAt(p);
            if (!obj || !obj->SetCursor(GetBindWnd(), 1, unsigned(obj->CheckHit(this, p))))
                qxwSetCursorShape(GetBindWnd(), QXW_CURSOR_ARROW);
            return 0;
        }
        // Resetting dst from src on every move computes each change from the grab, not by adding
        // up steps. Moving the pointer from (100, 50) to (130, 40) gives d = (30, -10).
        tracking_->CopyGraphicDescriptor(src_, dst_);
        if (hit_ == HIT_BODY || hit_ == HIT_GRABBER) {
            _qx_dim_ d = {p.x - start_.x, p.y - start_.y};
            tracking_->OnPositionChange(src_, nullptr, dst_, p, d);
        } else if (hit_ == HIT_ROTATER) {
            tracking_->OnRotationChange(nullptr, dst_, p);
        } else if (hit_ >= 0) {
            // The descriptor holds the upright rectangle: the pointer is
            // turned back into its frame first.
            __qx_point_ q = p;
            if (tracking_->IsRotatable() && src_->angle != 0)
                q = qxRotatePoint(p, src_->centre.x, src_->centre.y, float(-src_->angle));
            tracking_->OnExtenderChange(src_, dst_, hit_, q);
        }
        m_sketchMark.Prepare();
        tracking_->ShowSketch(this, &m_sketchMark, dst_, 0, p);
        m_sketchMark.Commit();
        Update(2);
        return 1;
    }
    // A release with no drag running changes nothing and returns 0.
    if (message == WM_LBUTTONUP && tracking_) {
        tracking_->OnEndTrack(this, dst_, p, hit_);
        EndDrag();
        Redraw();
        return 1;
    }
    return 0;
}

void OverlayHost::Redraw()
{
    if (!GetDC())
        return;
    // Show's last argument is true when the control has no stroke, or its stroke is no longer a
    // piece of the context.
    for (auto &o : objects_)
        o->Show(this, 0, o->GetStroke() == nullptr || !qxgIsPiece(GetDC(), o->GetStroke()));
    m_extenderMark.Erase(1);
    m_rotatorMark.Erase(1);
    if (CUCObj *sel = Selected()) {
        // Type 5000 is the FrameCaliber code in MakeObject.
        sel->ShowExtender(this, &m_extenderMark, sel->GetSubclassType() == 5000);
        sel->ShowRotater(this, &m_rotatorMark);
    }
    Update(2);
}

// Writing stops at the first failure, so a 0 result can leave a partly written stream.
int OverlayHost::Save(void *stream) const
{
    if (!CDiskHelper::Write(stream, int(objects_.size())))
        return 0;
    for (auto &o : objects_)
        if (!CDiskHelper::Write(stream, o->GetSubclassType()) || !o->Serialize(stream, 0))
            return 0;
    return 1;
}

std::unique_ptr<CUCObj> OverlayHost::MakeObject(int type)
{
    switch (type) {
    case -9999: return std::make_unique<CUCObj>();
    case 0: return std::make_unique<CIndicater>();
    case 5000: return std::make_unique<FrameCaliber>();
    case 10000: return std::make_unique<CReacter>();
    default: return nullptr;
    }
}

int OverlayHost::Load(void *stream)
{
    int count = 0;
    // Count values outside 0 to 100000 are rejected before anything is allocated.
    if (!CDiskHelper::Read(stream, &count) || count < 0 || count > 100000)
        return 0;
    std::vector<std::unique_ptr<CUCObj>> loaded;
    for (int i = 0; i < count; ++i) {
        int type = 0;
        if (!CDiskHelper::Read(stream, &type))
            return 0;
        std::unique_ptr<CUCObj> obj = MakeObject(type);
        // An unknown type code or a failed block abandons the whole load. The partly loaded
        // controls are freed, and the current ones stay as they were.
        if (!obj || !obj->Serialize(stream, 1))
            return 0;
        loaded.push_back(std::move(obj));
    }
    // The old controls' strokes are erased before the vector is replaced, which deletes those
    // controls.
    EndDrag();
    if (GetDC())
        for (auto &o : objects_)
            if (o->GetStroke())
                qxgErase(GetDC(), o->GetStroke(), -1, 0);
    objects_ = std::move(loaded);
    Redraw();
    return 1;
}

int OverlayHost::SaveFile(const char *path) const
{
    void *s = CDiskHelper::CreateFileStream(path);
    int ok = s && Save(s);
    // The stream is closed even when Save fails, and the result is 1 only if both the save and the
    // close succeed.
    return CDiskHelper::CloseStream(s) && ok;
}

int OverlayHost::LoadFile(const char *path)
{
    void *s = CDiskHelper::OpenFileStream(path);
    int ok = s && Load(s);
    // The result of closing the stream is not part of the result; only the load counts.
    CDiskHelper::CloseStream(s);
    return ok;
}
