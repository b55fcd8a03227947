// qxoverlay - a small viewer that hosts the overlay controls in a GTK 3
// window over a picture.
//
//   qxoverlay [--picture FILE] [--state FILE] [--screenshot FILE]
//
// Mouse: the left button selects a control and drags its body, grabber,
// corner handles or rotation handle.  Keys: a adds a caliber, d deletes the
// selected control, s saves the controls (and the screenshot when one is
// named), l loads them again, q quits.  SIGUSR1 saves as s does.  With
// --state, the controls are loaded from that file at start when it exists.
#include "host.h"

#include <qx/pelo.h>
#include <qx/pixo.h>
#include <qx/porta.h>

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Viewer {
    QxWindow window;
    OverlayHost host;
    QxImage *picture = nullptr; // RGBA, or null for the plain background
    QxImage *frame = nullptr;   // what the window shows, RGBA
    GtkWidget *area = nullptr;
    std::string statePath, shotPath;
};

void invalidate(QxWindow *, const __qx_rect *, void *param)
{
    auto *v = static_cast<Viewer *>(param);
    if (v->area)
        gtk_widget_queue_draw(v->area);
}

// A new caliber: rotatable, magenta outline, a long rotation handle reach.
void addCaliber(Viewer &v, __qx_rect r)
{
    auto *cal = new FrameCaliber;
    cal->SetCtrlRect(r);
    cal->SetRotatable(1);
    __qx_rgba_ magenta = {255, 0, 255, 255};
    cal->SetBodyColor(magenta);
    cal->SetID(int(v.host.Objects().size()) + 1);
    v.host.AddObject(cal);
    v.host.Select(cal);
    v.host.Redraw();
}

// The picture (or the background) with the controls rendered over it.
void compose(Viewer &v)
{
    const uint8_t bg = 0x40;
    if (v.picture)
        qxCopyPixels(v.picture, 0, 0, -1, -1, v.frame, 0, 0, -1, -1);
    else
        for (int y = 0; y < v.frame->height; ++y)
            std::memset(v.frame->data.ptr + size_t(y) * size_t(v.frame->pitch), bg,
                        size_t(v.frame->width) * 4);
    qxgRenderToImage(v.host.GetDC(), v.frame, 0);
}

gboolean onDraw(GtkWidget *, cairo_t *cr, gpointer data)
{
    auto &v = *static_cast<Viewer *>(data);
    compose(v);
    // Blue, green, red, padding bytes: cairo's RGB24 on a little-endian host.
    cairo_surface_t *s = cairo_image_surface_create_for_data(
        v.frame->data.ptr, CAIRO_FORMAT_RGB24, v.frame->width, v.frame->height, v.frame->pitch);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(s);
    return TRUE;
}

__qx_point_ pointOf(double x, double y)
{
    return {int32_t(x), int32_t(y)};
}

gboolean onPress(GtkWidget *, GdkEventButton *e, gpointer data)
{
    auto &v = *static_cast<Viewer *>(data);
    if (e->button == 1 && e->type == GDK_BUTTON_PRESS)
        v.host.TrackMouse(WM_LBUTTONDOWN, MK_LBUTTON, pointOf(e->x, e->y));
    return TRUE;
}

gboolean onRelease(GtkWidget *, GdkEventButton *e, gpointer data)
{
    auto &v = *static_cast<Viewer *>(data);
    if (e->button == 1)
        v.host.TrackMouse(WM_LBUTTONUP, 0, pointOf(e->x, e->y));
    return TRUE;
}

gboolean onMotion(GtkWidget *w, GdkEventMotion *e, gpointer data)
{
    auto &v = *static_cast<Viewer *>(data);
    unsigned flags = (e->state & GDK_BUTTON1_MASK) ? MK_LBUTTON : 0;
    v.host.TrackMouse(WM_MOUSEMOVE, flags, pointOf(e->x, e->y));
    static const char *names[] = {"default",   "crosshair",   "move",        "ew-resize",
                                  "ns-resize", "nwse-resize", "nesw-resize", "pointer"};
    int shape = v.window.cursorShape;
    if (shape < 0 || shape > 7)
        shape = 0;
    GdkCursor *c = gdk_cursor_new_from_name(gtk_widget_get_display(w), names[shape]);
    gdk_window_set_cursor(gtk_widget_get_window(w), c);
    if (c)
        g_object_unref(c);
    return TRUE;
}

// Saves the controls and, when asked, what the X server shows of the window.
void save(Viewer &v)
{
    if (!v.statePath.empty() && !v.host.SaveFile(v.statePath.c_str()))
        std::fprintf(stderr, "qxoverlay: cannot save %s\n", v.statePath.c_str());
    if (v.shotPath.empty() || !gtk_widget_get_realized(v.area))
        return;
    while (gtk_events_pending())
        gtk_main_iteration();
    GdkWindow *gw = gtk_widget_get_window(v.area);
    GdkPixbuf *pb =
        gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
    if (!pb || !gdk_pixbuf_save(pb, v.shotPath.c_str(), "png", nullptr, nullptr))
        std::fprintf(stderr, "qxoverlay: cannot write %s\n", v.shotPath.c_str());
    if (pb)
        g_object_unref(pb);
}

gboolean onKey(GtkWidget *, GdkEventKey *e, gpointer data)
{
    auto &v = *static_cast<Viewer *>(data);
    switch (e->keyval) {
    case GDK_KEY_a: addCaliber(v, {60, 60, 220, 160}); break;
    case GDK_KEY_d:
        if (CUCObj *sel = v.host.Selected()) {
            v.host.RemoveObject(sel);
            v.host.Redraw();
        }
        break;
    case GDK_KEY_s: save(v); break;
    case GDK_KEY_l:
        if (!v.statePath.empty() && !v.host.LoadFile(v.statePath.c_str()))
            std::fprintf(stderr, "qxoverlay: cannot load %s\n", v.statePath.c_str());
        break;
    case GDK_KEY_q: gtk_main_quit(); break;
    default: return FALSE;
    }
    return TRUE;
}

gboolean onSaveSignal(gpointer data)
{
    save(*static_cast<Viewer *>(data));
    return G_SOURCE_CONTINUE;
}

QxImage *loadPicture(const char *path)
{
    QxImage *img = qxLoadImage(path, nullptr, 0);
    if (img && qxiCast(img, QIT_RGBA) != 1) {
        qxDestroyImage(img);
        img = nullptr;
    }
    return img;
}

int usage()
{
    std::fprintf(stderr, "usage: qxoverlay [--picture FILE] [--state FILE] [--screenshot FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    Viewer v;
    const char *picturePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (a == "--picture")
            picturePath = argv[++i];
        else if (a == "--state")
            v.statePath = argv[++i];
        else if (a == "--screenshot")
            v.shotPath = argv[++i];
        else
            return usage();
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "qxoverlay: no display\n");
        return 3;
    }
    if (picturePath && !(v.picture = loadPicture(picturePath))) {
        std::fprintf(stderr, "qxoverlay: cannot load %s\n", picturePath);
        return 1;
    }
    const int w = v.picture ? v.picture->width : 480, h = v.picture ? v.picture->height : 360;
    v.frame = qxCreateImage(QIT_RGBA, w, h);
    qxwInitWindow(&v.window, w, h);
    qxwSetInvalidate(&v.window, invalidate, &v);
    if (!v.frame || !v.host.Create(&v.window, QX_CONTEXT_RETAINED, w, h)) {
        std::fprintf(stderr, "qxoverlay: cannot make the drawing context\n");
        return 1;
    }
    // The rotation handle sits this far from the centre; beyond the body of
    // the controls the viewer makes, so it can be grabbed.
    v.host.m_nRotaterLength = 100;
    if (v.statePath.empty() || !v.host.LoadFile(v.statePath.c_str()))
        addCaliber(v, {40, 40, 200, 140});

    GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(win), "qxoverlay");
    gtk_window_set_resizable(GTK_WINDOW(win), FALSE);
    v.area = gtk_drawing_area_new();
    gtk_widget_set_size_request(v.area, w, h);
    gtk_widget_add_events(v.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_POINTER_MOTION_MASK);
    gtk_widget_set_can_focus(win, TRUE);
    gtk_container_add(GTK_CONTAINER(win), v.area);
    g_signal_connect(v.area, "draw", G_CALLBACK(onDraw), &v);
    g_signal_connect(v.area, "button-press-event", G_CALLBACK(onPress), &v);
    g_signal_connect(v.area, "button-release-event", G_CALLBACK(onRelease), &v);
    g_signal_connect(v.area, "motion-notify-event", G_CALLBACK(onMotion), &v);
    g_signal_connect(win, "key-press-event", G_CALLBACK(onKey), &v);
    g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_unix_signal_add(SIGUSR1, onSaveSignal, &v);
    gtk_widget_show_all(win);
    gtk_main();

    v.area = nullptr;
    v.host.Destroy();
    qxDestroyImage(v.frame);
    qxDestroyImage(v.picture);
    return 0;
}
