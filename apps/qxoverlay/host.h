// host.h - OverlayHost: what a host application adds to the overlay
// library.  It keeps the controls, runs the mouse tracking through the
// controls' tracking steps, redraws them with their handles and saves or
// loads them.  The GTK viewer puts it in a real window; the headless test
// drives it over an off-screen window record.
#ifndef QX_OVERLAY_HOST_H
#define QX_OVERLAY_HOST_H

#include <qx/gizmo.h>

#include <memory>
#include <vector>

// The caliber the viewer shows: it inspects nothing.
class FrameCaliber : public CCaliber {
public:
    int Extension(int, void *) override { return 0; }
    int AcceptImage(int, void *, int, int) override { return 1; }
};

class OverlayHost : public CDelegate {
public:
    OverlayHost() = default;
    ~OverlayHost() override;

    // CDelegate's host operations.
    void Update(int how) override;
    int AddObject(CUCObj *obj) override; // takes ownership
    int RemoveObject(CUCObj *obj) override;
    CUCObj *ObjectAt(__qx_point_ display) override;
    // WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP at a display point;
    // 1 when the view changed.  During a drag a point outside the window
    // counts as the nearest point inside it.
    int TrackMouse(unsigned message, unsigned flags, __qx_point_ display) override;

    // Shows every control that changed and the handles of the selected one.
    void Redraw();
    CUCObj *Selected() const;
    void Select(CUCObj *obj);
    const std::vector<std::unique_ptr<CUCObj>> &Objects() const { return objects_; }

    // A stream of the controls: their count, then type and block of each.
    // Load replaces the controls only when the whole stream was read.
    int Save(void *stream) const;
    int Load(void *stream);
    int SaveFile(const char *path) const;
    int LoadFile(const char *path);

    // A new control of a type code (-9999, 0, 5000, 10000), or null.
    static std::unique_ptr<CUCObj> MakeObject(int type);

    int updates = 0; // times the library or the host asked for a refresh

private:
    void EndDrag();
    // p moved to the nearest point of the window's client area.
    __qx_point_ insideClient(__qx_point_ p) const;

    std::vector<std::unique_ptr<CUCObj>> objects_;
    CUCObj *tracking_ = nullptr;
    int hit_ = HIT_NONE;
    __qx_point_ start_ = {0, 0};
    QxGraphicDescriptor *src_ = nullptr;
    QxGraphicDescriptor *dst_ = nullptr;
};

#endif
