// cut.cpp - qx.Cut: the path cut tool.  A cut lays sampling paths of a
// shape over an image; a shot reads the image along every path.
//
// A cut is changed by its methods and by shots, and a rebuild of its map
// frees the paths a running shot walks, so every call on one cut holds the
// cut's own lock.  Shots release the GIL first and then take the lock; the
// other calls take it holding the GIL and never wait for the GIL while they
// hold it, so the two cannot block each other for good.
#include "binding.h"

#include <qx/trax.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace qxpy {

namespace {

// A name's position is its shape code. shapeCode returns the index and registerCut exports
// CUT_<NAME> with it, so reordering the list renumbers every shape.
constexpr const char *kShapes[] = {"point",   "line",  "arc",      "circle",  "bullseye",
                                   "rake",    "spoke", "polyline", "ellipse", "anytwo",
                                   "polygon", "arch",  "anyseg",   "square"};
// 14 names give the codes 0 to 13. The error text in shapeCode spells out 13, so it must change
// along with this list.
constexpr int32_t kShapeCount = static_cast<int32_t>(sizeof kShapes / sizeof kShapes[0]);

// Owns one QxCut and the mutex that serialises every access to it. qxDestroyCut runs when the last
// CutPtr goes, which can be after close() if a shot or paths() on another thread still holds a
// copy.
struct CutHandle {
    QxCut *cut;
    std::mutex lock;
    explicit CutHandle(QxCut *c) : cut(c) {}
    ~CutHandle() { qxDestroyCut(cut); }
    // Non-copyable, so qxDestroyCut runs once per cut.
    CutHandle(const CutHandle &) = delete;
    CutHandle &operator=(const CutHandle &) = delete;
};
using CutPtr = std::shared_ptr<CutHandle>;

class Cut {
public:
    explicit Cut(CutPtr handle) : handle_(std::move(handle)) {}
    // Every method reaches the cut through here, so any call after close() raises ValueError
    // before touching the SDK.
    const CutPtr &handle() const
    {
        if (!handle_)
            throw py::value_error("operation on a closed qx.Cut");
        return handle_;
    }
    // Runs fn(cut) holding the cut's lock (and the GIL).
    template <class Fn> auto with(Fn fn) const
    {
        // The reference stays valid because the Cut itself holds handle_ for the whole call. fn's
        // result is returned as is, while the lock is still held.
        const CutPtr &h = handle();
        std::lock_guard<std::mutex> guard(h->lock);
        return fn(h->cut);
    }
    // Drops only this wrapper's reference. A shot running elsewhere keeps its own CutPtr, so the
    // QxCut outlives close() until that shot ends.
    void close() { handle_.reset(); }
    bool closed() const { return !handle_; }

private:
    CutPtr handle_;
};

// Accepts a shape name, case-insensitive, or its code. For example, 'Circle' gives 3, 'ring'
// raises ValueError, and 14 or -1 raises ValueError. An object that is neither str nor int fails
// in pybind11's cast.
int32_t shapeCode(const py::object &shape)
{
    if (py::isinstance<py::str>(shape)) {
        const std::string name = shape.cast<std::string>();
        for (int32_t i = 0; i < kShapeCount; ++i)
            if (strcasecmp(name.c_str(), kShapes[i]) == 0)
                return i;
        throw py::value_error("unknown cut shape '" + name + "'");
    }
    const int32_t code = shape.cast<int32_t>();
    if (code < 0 || code >= kShapeCount)
        throw py::value_error("cut shapes are numbered 0 to 13, got " + std::to_string(code));
    return code;
}

// A null cut from qxCreateCut or qctClone always becomes QX_ERR_NO_MEMORY, whatever last error the
// SDK left.
Cut makeCut(QxCut *cut)
{
    if (!cut)
        throw SdkError{QX_ERR_NO_MEMORY, "qxCreateCut"};
    return Cut(std::make_shared<CutHandle>(cut));
}

// Every path of a cut as rows of x, y, then the values the last shot read:
// the values of all paths in one buffer, each path's row count and width.
struct PathTable {
    // All paths' rows laid end to end, each row x, y, then its values.
    std::vector<double> values;
    // One pair per path in map order. The products rows * columns add up to values.size(), which
    // paths() relies on when it splits the buffer.
    std::vector<std::pair<int32_t, int32_t>> shapes; // rows, columns
};

// Copies every path, walking the cut's map once (indexing it path by path
// would walk it again for each).  Needs no Python object, so it runs
// without the GIL.
PathTable copyPaths(const QxCut *cut)
{
    PathTable table;
    // Collects the path pointers in one pass over the map; they stay valid only while the cut's
    // lock keeps update() from rebuilding it.
    const std::vector<QxPath *> paths = sequenceValues<QxPath>(qctGetMap(cut));
    table.shapes.reserve(paths.size());
    for (const QxPath *path : paths) {
        // A negative length is clamped to 0. Channel counts outside 1 to 4 give no value columns.
        // For example, c = 3 gives width 5 (x, y, value[0..2]); c = 0 or c = 7 gives width 2.
        const int32_t n = std::max(qctGetPathLength(path), 0), c = qctGetPathChannel(path);
        const int32_t width = 2 + (c > 0 && c <= 4 ? c : 0);
        const QxPathItem *items = qctGetPathArray(path);
        // A path without an item array still gets an entry, of 0 rows at its width. It adds
        // nothing to values, so the following paths' offsets stay in step.
        if (!items)
            table.shapes.emplace_back(0, width);
        else
            table.shapes.emplace_back(n, width);
        for (int32_t i = 0; items && i < n; ++i) {
            table.values.push_back(items[i].x);
            table.values.push_back(items[i].y);
            for (int32_t k = 2; k < width; ++k)
                table.values.push_back(items[i].value[k - 2]);
        }
    }
    return table;
}

// Every check that raises a Python exception runs while the GIL is held; only the sampling itself
// runs with the GIL released.
void shot(const Cut &self, const py::object &imageObj, double dx, double dy, bool aligned,
          bool nearest, const py::object &mask)
{
    const Image image = imageArg(imageObj);
    if (!isOrdinary(image.get()->imageType))
        throw py::type_error(std::string("a shot reads binary, gray, RGB or RGBA images, got a ") +
                             typeName(image.get()->imageType) + " image");
    // Holding the mask's handle keeps the mask alive through the released call.
    MaskPtr keepMask;
    if (!mask.is_none()) {
        if (!py::isinstance<Mask>(mask))
            throw py::type_error("mask must be a qx.Mask or None");
        keepMask = mask.cast<const Mask &>().handle();
    }
    // For example, aligned=True with nearest=True raises here, before any sampling.
    if (aligned && (keepMask || nearest))
        throw py::value_error("an aligned shot takes neither a mask nor the nearest sampler; "
                              "pass aligned=False");
    // handle() raises for a closed cut while exceptions can still be raised. The copy keeps the
    // QxCut alive even if close() runs on another thread during the shot.
    CutPtr cut = self.handle();
    ImagePtr keep = image.handle();
    py::gil_scoped_release nogil;
    // Declared after nogil, so it is destroyed first: the lock is given back before the GIL is
    // taken again on return.
    std::lock_guard<std::mutex> guard(cut->lock);
    // The aligned form calls qctShot with the offsets only. The other form adds the sampler flag
    // (1 for nearest) and the mask, or nullptr when there is none.
    if (aligned)
        qctShot(cut->cut, keep->image, dx, dy);
    else
        qctShotE2(cut->cut, keep->image, dx, dy, nearest ? 1 : 0,
                  keepMask ? keepMask->mask : nullptr);
}

} // namespace

void registerCut(py::module_ &m)
{
    // Exports CUT_POINT = 0 through CUT_SQUARE = 13. The cast to unsigned char keeps toupper
    // defined for every byte.
    for (int32_t i = 0; i < kShapeCount; ++i) {
        std::string name = std::string("CUT_") + kShapes[i];
        for (char &ch : name)
            ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        m.attr(name.c_str()) = i;
    }
    m.attr("ALIGN_OFFSET_X") = QCT_ALIGN_OFFSET_X;
    m.attr("ALIGN_OFFSET_Y") = QCT_ALIGN_OFFSET_Y;
    m.attr("ALIGN_ROTATE") = QCT_ALIGN_ROTATE;

    py::class_<Cut>(m, "Cut", R"doc(The path cut tool: sampling paths of a shape laid over an image.

Cut('circle') (or qx.CUT_CIRCLE) makes a cut with its default geometry.
set_geometry() changes the shape's values (indices as in the SDK's trax.h:
a circle's 0 cx, 1 cy, 2 radius, ...) and update() lays the paths out again;
shot() samples an image along every path, and paths() gives each path as an
(n, 2 + channels) array of x, y and the sampled values.  Alignment (from a
template match) moves an aligned shot: align() stores it, align_type says
which parts apply.  A cut may be shot from several threads; its calls wait
for each other.)doc")
        .def(py::init(
                 [](const py::object &shape) { return makeCut(qxCreateCut(shapeCode(shape))); }),
             py::arg("shape"))
        .def_property_readonly(
            "type", [](const Cut &c) { return c.with(qctGetType); },
            "The shape code (qx.CUT_LINE, qx.CUT_CIRCLE, ...).")
        .def(
            "__len__", [](const Cut &c) { return c.with(qctGetCount); }, "Number of paths.")
        .def_property_readonly("geometry_count",
                               [](const Cut &c) { return c.with(qctGetGeometryCount); })
        .def_property_readonly(
            "geometry",
            [](const Cut &c) {
                // The count is read again on each pass, but the whole loop runs under one lock, so
                // the values form one consistent snapshot.
                return c.with([](QxCut *cut) {
                    std::vector<double> values;
                    for (int32_t i = 0; i < qctGetGeometryCount(cut); ++i)
                        values.push_back(qctGetGeometry(cut, i));
                    return values;
                });
            },
            "The shape's geometry values, by index.")
        .def(
            "get_geometry",
            [](const Cut &c, int32_t i) {
                // The index goes to qctGetGeometry as given; no range check happens here.
                return c.with([i](QxCut *cut) { return qctGetGeometry(cut, i); });
            },
            py::arg("index"))
        .def(
            "set_geometry",
            [](Cut &c, int32_t index, double value, bool update) {
                // Setting and rebuilding under one lock means no shot or paths() call can run
                // between the new value and the rebuilt map.
                c.with([&](QxCut *cut) {
                    qctSetGeometry(cut, index, value);
                    if (update)
                        qctUpdateMap(cut);
                    return 0;
                });
            },
            py::arg("index"), py::arg("value"), py::arg("update") = true,
            "Sets one geometry value and (by default) lays the paths out again.")
        .def(
            "update",
            [](Cut &c) {
                // Rebuilding the map frees the paths; holding the lock keeps shots and paths() off
                // them meanwhile.
                c.with([](QxCut *cut) {
                    qctUpdateMap(cut);
                    return 0;
                });
            },
            "Lays the paths out again from the geometry (sampled values are lost).")
        .def_property_readonly("bound_rect",
                               [](const Cut &c) {
                                   const __qx_rect_f64_ r = c.with(qctGetBoundRect);
                                   return py::make_tuple(r.left, r.top, r.right, r.bottom);
                               })
        .def(
            "move",
            [](Cut &c, double dx, double dy) {
                c.with([&](QxCut *cut) {
                    qctMove(cut, dx, dy);
                    return 0;
                });
            },
            py::arg("dx"), py::arg("dy"), "Moves the shape and its paths; values stay.")
        .def(
            "rotate",
            [](Cut &c, double cx, double cy, double angle) {
                c.with([&](QxCut *cut) {
                    qctRotate(cut, cx, cy, angle);
                    return 0;
                });
            },
            py::arg("cx"), py::arg("cy"), py::arg("angle"))
        .def(
            "scale",
            [](Cut &c, double sx, std::optional<double> sy) {
                // sy None scales both axes by sx, so scale(2) equals scale(2, 2).
                c.with([&](QxCut *cut) {
                    qctScaleEx(cut, sx, sy.value_or(sx));
                    return 0;
                });
            },
            py::arg("sx"), py::arg("sy") = py::none())
        .def(
            "align",
            [](Cut &c, float ox, float oy, float cx, float cy, float angle, int32_t mask) {
                // The default mask 7 sets all three bits (1, 2 and 4).
                c.with([&](QxCut *cut) {
                    qctAlign(cut, ox, oy, cx, cy, angle, mask);
                    return 0;
                });
            },
            py::arg("offset_x"), py::arg("offset_y"), py::arg("center_x") = 0.0f,
            py::arg("center_y") = 0.0f, py::arg("angle") = 0.0f, py::arg("mask") = 7,
            "Stores an alignment (offsets, rotation centre and angle; mask bits 1, 2, 4 "
            "choose what is stored).")
        .def_property(
            "align_type", [](const Cut &c) { return c.with(qctGetAlignType); },
            [](Cut &c, int32_t t) {
                c.with([t](QxCut *cut) {
                    qctSetAlignType(cut, t);
                    return 0;
                });
            })
        .def("shot", &shot, py::arg("image"), py::arg("dx") = 0.0, py::arg("dy") = 0.0,
             py::kw_only(), py::arg("aligned") = true, py::arg("nearest") = false,
             py::arg("mask") = py::none(),
             "Samples the image (a qx.Image or a uint8 array, colour channels read in the "
             "stored order B, G, R, A, so a path's values are blue first) along every path "
             "(bilinear; aligned=False with nearest=True or a mask for the other forms).  Runs "
             "without the GIL.")
        .def(
            "paths",
            [](const Cut &c) {
                // Takes the handle while the GIL is held, so a closed cut raises ValueError before
                // anything is released.
                CutPtr cut = c.handle();
                PathTable table;
                {
                    py::gil_scoped_release nogil;
                    std::lock_guard<std::mutex> guard(cut->lock);
                    // Only plain vectors are filled under the lock. The numpy arrays are built
                    // after the lock and the GIL's release end, so no Python allocation happens
                    // while the cut is locked.
                    table = copyPaths(cut->cut);
                }
                py::list out;
                // next steps through values path by path. For example, paths of (3, 5) and (0, 2)
                // copy 15 doubles and then none, leaving next at the end.
                const double *next = table.values.data();
                for (const auto &[rows, columns] : table.shapes) {
                    py::array_t<double> path(
                        {static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
                    const size_t count = static_cast<size_t>(rows) * columns;
                    // Skipped for empty paths, where next may be the null data() of an empty
                    // vector.
                    if (count)
                        std::memcpy(path.mutable_data(), next, count * sizeof(double));
                    next += count;
                    out.append(std::move(path));
                }
                return out;
            },
            "Every path as an (n, 2 + channels) array: x, y and the last shot's values.  The "
            "paths are copied without the GIL.")
        .def("clone",
             [](const Cut &c) { return makeCut(c.with([](QxCut *cut) { return qctClone(cut); })); })
        .def_property_readonly("closed", &Cut::closed, "True once close() has released the cut.")
        .def("close", &Cut::close, "Releases the cut; later use raises ValueError.")
        .def(
            "__enter__", [](Cut &self) -> Cut & { return self; },
            py::return_value_policy::reference)
        .def("__exit__", [](Cut &self, py::args) { self.close(); });
}

} // namespace qxpy
