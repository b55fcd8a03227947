// qxoverlay - a small viewer that hosts the overlay controls in a GTK 3
// window over a picture.
//
//   qxoverlay [--picture FILE] [--state FILE] [--screenshot FILE] [--rect L,T,R,B]
//
// Mouse: the left button selects a control and drags its body, grabber,
// corner handles or rotation handle; a drag keeps the grabbed point inside
// the window.  Keys: a adds a caliber, d deletes the selected control, s
// saves the controls (and the screenshot when one is named), l loads them
// again, q quits.  SIGUSR1 saves as s does.  The status line under the
// picture shows the selected control's position, size and angle, and what
// the last save or load did.  With --state, the controls are loaded from
// that file at start when it exists; without it they are saved to
// qxoverlay-state.bin in the current folder.  A state file that cannot be
// read is reported and left as it is: saving then writes FILE.new beside it.
// --rect places the first caliber (default 40,40,200,140).
#include "host.h"

#include <qx/pelo.h>
#include <qx/pixo.h>
#include <qx/porta.h>

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

struct Viewer {
    QxWindow window;
    OverlayHost host;
    QxImage *picture = nullptr; // RGBA, or null for the plain background
    QxImage *frame = nullptr;   // what the window shows, RGBA
    GtkWidget *area = nullptr;
    GtkWidget *status = nullptr;
    std::string statePath, shotPath;
    std::string note; // what the last save or load did
};

std::string absolute(const std::string &path)
{
    char *full = realpath(path.c_str(), nullptr);
    std::string out = full ? full : path;
    std::free(full);
    return out;
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

const char *kindOf(const CUCObj *o)
{
    switch (o->GetSubclassType()) {
    case 5000: return "caliber";
    case 0: return "indicator";
    case 10000: return "reacter";
    default: return "control";
    }
}

// The status line: the selected control's place, size and angle, then the
// note of the last save or load.
void showStatus(Viewer &v)
{
    if (!v.status)
        return;
    char line[512];
    if (CUCObj *sel = v.host.Selected()) {
        const __qx_rect r = sel->GetCtrlRect();
        std::snprintf(line, sizeof line, "%s %d: x %d, y %d, %d x %d, angle %.1f\u00b0",
                      kindOf(sel), sel->GetID(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                      sel->GetRotationAngle());
    } else {
        std::snprintf(line, sizeof line, "no control selected (a add, d delete, s save, l load)");
    }
    std::string text = line;
    if (!v.note.empty())
        text += "   |   " + v.note;
    gtk_label_set_text(GTK_LABEL(v.status), text.c_str());
}

void invalidate(QxWindow *, const __qx_rect *, void *param)
{
    auto *v = static_cast<Viewer *>(param);
    if (v->area)
        gtk_widget_queue_draw(v->area);
    showStatus(*v);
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

// Saves the controls and, when asked, what the X server shows of the
// window; says where on standard output and in the status line.
void save(Viewer &v)
{
    const std::string path = v.statePath.empty() ? "qxoverlay-state.bin" : v.statePath;
    const size_t count = v.host.Objects().size();
    char text[1200];
    if (v.host.SaveFile(path.c_str()))
        std::snprintf(text, sizeof text, "saved %zu control%s to %s", count, count == 1 ? "" : "s",
                      absolute(path).c_str());
    else
        std::snprintf(text, sizeof text, "could not save to %s", path.c_str());
    std::printf("qxoverlay: %s\n", text);
    std::fflush(stdout);
    v.note = text;
    showStatus(v);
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

// Loads the controls from the state file.  A file that exists but cannot be
// read is reported and kept: later saves go to FILE.new, so a damaged state
// is never silently replaced.
bool load(Viewer &v)
{
    if (v.statePath.empty() || !exists(v.statePath))
        return false;
    if (v.host.LoadFile(v.statePath.c_str())) {
        v.note = "loaded " + std::to_string(v.host.Objects().size()) + " controls from " +
                 absolute(v.statePath);
        showStatus(v);
        return true;
    }
    const std::string damaged = v.statePath;
    v.statePath += ".new";
    v.note = "cannot read " + damaged + " (damaged or not a qxoverlay state); kept as it is, " +
             "saving writes " + v.statePath;
    std::fprintf(stderr, "qxoverlay: %s\n", v.note.c_str());
    showStatus(v);
    return false;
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
    case GDK_KEY_l: load(v); break;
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
    std::fprintf(stderr, "usage: qxoverlay [--picture FILE] [--state FILE] [--screenshot FILE] "
                         "[--rect L,T,R,B]\n");
    return 2;
}

bool parseRect(const char *text, __qx_rect &r)
{
    long v[4];
    char *end = nullptr;
    for (int i = 0; i < 4; ++i) {
        v[i] = std::strtol(text, &end, 10);
        if (end == text || v[i] < INT_MIN / 2 || v[i] > INT_MAX / 2 || *end != (i < 3 ? ',' : 0))
            return false;
        text = end + 1;
    }
    r = {int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
    return r.right > r.left && r.bottom > r.top;
}

} // namespace

int main(int argc, char **argv)
{
    Viewer v;
    const char *picturePath = nullptr;
    __qx_rect first = {40, 40, 200, 140};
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
        else if (a == "--rect") {
            if (!parseRect(argv[++i], first))
                return usage();
        } else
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
    if (!load(v))
        addCaliber(v, first);

    GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(win), "qxoverlay");
    gtk_window_set_resizable(GTK_WINDOW(win), FALSE);
    v.area = gtk_drawing_area_new();
    gtk_widget_set_size_request(v.area, w, h);
    gtk_widget_add_events(v.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_POINTER_MOTION_MASK);
    gtk_widget_set_can_focus(win, TRUE);
    v.status = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(v.status), 0);
    gtk_label_set_ellipsize(GTK_LABEL(v.status), PANGO_ELLIPSIZE_MIDDLE);
    gtk_widget_set_size_request(v.status, w, -1);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(box), v.area, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), v.status, FALSE, FALSE, 2);
    gtk_container_add(GTK_CONTAINER(win), box);
    showStatus(v);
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
    v.status = nullptr;
    v.host.Destroy();
    qxDestroyImage(v.frame);
    qxDestroyImage(v.picture);
    return 0;
}
