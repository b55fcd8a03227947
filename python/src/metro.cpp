// metro.cpp - gauging for Python: edges along rectangles and arcs, pairs,
// the find-line and find-circle tools, sub-pixel edge chains and the fits.
// Images are qx.Images or numpy arrays (qxpy::imageArg); points are (N, 2)
// arrays of x, y.  The SDK work runs without the GIL.
#include "binding.h"

#include <qx/metro.h>

#include <cstring>
#include <memory>
#include <string>

namespace qxpy {

namespace {

// Maps name to its position in names, and that position is the SDK code; in the polarity list
// 'rising' is 1. The order of each list therefore fixes the codes. An unknown name raises
// ValueError listing every choice, e.g. "polarity must be one of 'all', 'rising', 'falling', not
// 'up'".
int32_t codeOf(const std::string &name, std::initializer_list<const char *> names, const char *what)
{
    int32_t i = 0;
    for (const char *n : names) {
        if (name == n)
            return i;
        ++i;
    }
    // The choices are joined only when building the error, so successful lookups never pay for it;
    // the separator is left out before the first name.
    std::string all;
    for (const char *n : names)
        all += std::string(all.empty() ? "" : ", ") + "'" + n + "'";
    throw py::value_error(std::string(what) + " must be one of " + all + ", not '" + name + "'");
}

// Codes: 'all' 0, 'rising' 1, 'falling' 2.
int32_t polarityCode(const std::string &s)
{
    return codeOf(s, {"all", "rising", "falling"}, "polarity");
}

// Codes: 'all' 0, 'first' 1, 'last' 2, 'strongest' 3.
int32_t selectCode(const std::string &s)
{
    return codeOf(s, {"all", "first", "last", "strongest"}, "select");
}

// Codes: 'lsq' 0, 'huber' 1, 'tukey' 2, 'algebraic' 3. All five fit and find tools below take
// their method through this one list.
int32_t methodCode(const std::string &s)
{
    return codeOf(s, {"lsq", "huber", "tukey", "algebraic"}, "method");
}

// Accepts any Python sequence of length two, such as a tuple, list or two-element array, and casts
// both items to double. Other lengths raise ValueError, and items that do not convert raise from
// py::cast.
std::pair<double, double> pairOf(const py::object &o, const char *what)
{
    auto seq = py::cast<py::sequence>(o);
    if (py::len(seq) != 2)
        throw py::value_error(std::string(what) + " must be a pair (x, y)");
    return {py::cast<double>(seq[0]), py::cast<double>(seq[1])};
}

// Builds the edge detector settings. The polarity and select strings are checked here, before any
// SDK call, so a misspelt option raises ValueError without touching the image.
QxEdgeParams edgeParams(double sigma, double threshold, const std::string &polarity,
                        const std::string &select)
{
    QxEdgeParams p;
    p.sigma = sigma;
    p.threshold = threshold;
    p.polarity = polarityCode(polarity);
    p.select = selectCode(select);
    return p;
}

// Calls fn(array, capacity) without the GIL, growing the array once when
// the first call finds more results than it holds.
template <class T, class Fn> std::vector<T> collect(const char *call, Fn fn)
{
    std::vector<T> out(64);
    int32_t n = 0;
    {
        py::gil_scoped_release nogil;
        n = fn(out.data(), static_cast<int32_t>(out.size()));
        // A second call only happens when the first found more than 64, and its answer replaces n.
        if (n > static_cast<int32_t>(out.size())) {
            out.resize(static_cast<size_t>(n));
            n = fn(out.data(), n);
        }
    }
    // A negative count is checked after the GIL block ends, since raising builds a Python
    // exception. The final resize trims the unused records.
    if (n < 0)
        throwLastError(call);
    out.resize(static_cast<size_t>(n));
    return out;
}

// An (N, 2) array of float64 points, as the SDK's point records.
py::array_t<double, py::array::c_style | py::array::forcecast> pointsArg(const py::object &obj)
{
    // ensure converts any array-like input to a C-contiguous float64 array, copying it if needed,
    // and answers an empty handle when it cannot. The contiguous layout lets callers hand data()
    // to the SDK as consecutive x, y pairs. N is later passed as int32_t, hence the INT32_MAX
    // limit.
    auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(obj);
    if (!a || a.ndim() != 2 || a.shape(1) != 2)
        throw py::value_error("points must be an (N, 2) array of x, y");
    if (a.shape(0) > INT32_MAX)
        throw py::value_error("too many points");
    return a;
}

// Copies the pairs into a new (N, 2) float64 array. An empty vector gives a (0, 2) array, so
// inliers and outliers keep their shape when nothing lands in them.
py::array_t<double> pointArray(const std::vector<std::pair<double, double>> &pts)
{
    py::array_t<double> a({static_cast<py::ssize_t>(pts.size()), static_cast<py::ssize_t>(2)});
    auto v = a.mutable_unchecked<2>();
    for (size_t i = 0; i < pts.size(); ++i) {
        v(i, 0) = pts[i].first;
        v(i, 1) = pts[i].second;
    }
    return a;
}

// What a find tool answers in Python: the geometry, the edge points split
// into the kept and the rejected, and every point's residual.
struct Found {
    py::object geometry = py::none();
    py::object start = py::none(), end = py::none(); // a line's ends
    double rms = 0;
    py::array_t<double> inliers, outliers, residuals;
    std::vector<int32_t> calipers;
};

// Splits the gauge points into inliers and outliers by their used flag, while residuals and
// calipers keep every point in the SDK's order. With used flags 1, 0, 1, the result has 2 inlier
// rows, 1 outlier row and 3 residuals. residuals[i] and calipers[i] describe the same point, but
// inlier row indices do not line up with them.
Found foundOf(py::object geometry, double rms, const std::vector<QxGaugePoint> &pts)
{
    Found f;
    f.geometry = std::move(geometry);
    f.rms = rms;
    std::vector<std::pair<double, double>> in, out;
    py::array_t<double> res(static_cast<py::ssize_t>(pts.size()));
    auto r = res.mutable_unchecked<1>();
    for (size_t i = 0; i < pts.size(); ++i) {
        (pts[i].used ? in : out).push_back({pts[i].x, pts[i].y});
        r(i) = pts[i].residual;
        f.calipers.push_back(pts[i].caliper);
    }
    f.inliers = pointArray(in);
    f.outliers = pointArray(out);
    f.residuals = res;
    return f;
}

// Formats up to five doubles with a printf pattern into a 200-byte buffer, and longer text is cut
// at the buffer's end. Arguments beyond the pattern's conversions are ignored, so the 0 defaults
// never show.
std::string fmt(const char *pattern, double a, double b = 0, double c = 0, double d = 0,
                double e = 0)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, pattern, a, b, c, d, e);
    return buf;
}

} // namespace

void registerMetro(py::module_ &m)
{
    // The SDK result structs are exposed directly as read-only classes, and the lists built below
    // hold copies of those structs.
    py::class_<QxEdge1D>(m, "Edge", "An edge found on a profile.")
        .def_readonly("x", &QxEdge1D::x)
        .def_readonly("y", &QxEdge1D::y)
        .def_readonly("distance", &QxEdge1D::distance, "Along the profile from its start.")
        .def_readonly("amplitude", &QxEdge1D::amplitude,
                      "Smoothed derivative there: > 0 rising (dark to bright), < 0 falling.")
        .def("__repr__", [](const QxEdge1D &e) {
            return fmt("Edge(x=%.3f, y=%.3f, distance=%.3f, amplitude=%.2f)", e.x, e.y, e.distance,
                       e.amplitude);
        });
    // centre is assembled as a tuple from the struct's cx and cy fields.
    py::class_<QxEdgePair>(m, "EdgePair", "Two consecutive edges of opposite polarity.")
        .def_readonly("first", &QxEdgePair::first)
        .def_readonly("second", &QxEdgePair::second)
        .def_readonly("width", &QxEdgePair::width, "Distance between them along the profile.")
        .def_property_readonly("centre",
                               [](const QxEdgePair &p) { return py::make_tuple(p.cx, p.cy); })
        .def("__repr__", [](const QxEdgePair &p) {
            return fmt("EdgePair(width=%.3f, centre=(%.3f, %.3f))", p.width, p.cx, p.cy);
        });
    // point and direction are assembled as tuples from px, py and dx, dy.
    py::class_<QxLineFit>(m, "LineFit", "A line through point along the unit direction.")
        .def_property_readonly("point",
                               [](const QxLineFit &l) { return py::make_tuple(l.px, l.py); })
        .def_property_readonly("direction",
                               [](const QxLineFit &l) { return py::make_tuple(l.dx, l.dy); })
        .def_readonly("angle", &QxLineFit::angle, "Degrees in (-90, 90].")
        .def_readonly("rms", &QxLineFit::rms)
        .def_readonly("used", &QxLineFit::used)
        .def("__repr__", [](const QxLineFit &l) {
            return fmt("LineFit(point=(%.3f, %.3f), angle=%.4f, rms=%.4f)", l.px, l.py, l.angle,
                       l.rms);
        });
    py::class_<QxCircleFit>(m, "CircleFit", "A circle.")
        .def_property_readonly("centre",
                               [](const QxCircleFit &c) { return py::make_tuple(c.cx, c.cy); })
        .def_readonly("radius", &QxCircleFit::radius)
        .def_readonly("rms", &QxCircleFit::rms)
        .def_readonly("used", &QxCircleFit::used)
        .def("__repr__", [](const QxCircleFit &c) {
            return fmt("CircleFit(centre=(%.3f, %.3f), radius=%.3f, rms=%.4f)", c.cx, c.cy,
                       c.radius, c.rms);
        });
    // The ellipse's centre, axes and angle are all read from its box member.
    py::class_<QxEllipseFit>(m, "EllipseFit",
                             "An ellipse: full axes (width >= height), angle of width in [0, 180).")
        .def_property_readonly(
            "centre", [](const QxEllipseFit &e) { return py::make_tuple(e.box.cx, e.box.cy); })
        .def_property_readonly(
            "axes", [](const QxEllipseFit &e) { return py::make_tuple(e.box.width, e.box.height); })
        .def_property_readonly("angle", [](const QxEllipseFit &e) { return e.box.angle; })
        .def_readonly("rms", &QxEllipseFit::rms)
        .def_readonly("used", &QxEllipseFit::used)
        .def("__repr__", [](const QxEllipseFit &e) {
            return fmt("EllipseFit(centre=(%.3f, %.3f), axes=(%.3f, %.3f), angle=%.3f)", e.box.cx,
                       e.box.cy, e.box.width, e.box.height, e.box.angle);
        });
    // __getattr__ runs only when normal lookup fails, so Found's own names such as rms win. Any
    // other name, like angle of a LineFit or radius of a CircleFit, is looked up on geometry, and
    // unknown names raise there.
    py::class_<Found>(m, "Found", "What find_line or find_circle found.")
        .def_readonly("geometry", &Found::geometry, "The LineFit or CircleFit.")
        .def_readonly("start", &Found::start,
                      "find_line: the expected segment's start moved onto the line.")
        .def_readonly("end", &Found::end, "find_line: its end moved onto the line.")
        .def_readonly("rms", &Found::rms, "RMS distance of the kept edge points.")
        .def_readonly("inliers", &Found::inliers, "(N, 2) edge points the fit kept.")
        .def_readonly("outliers", &Found::outliers, "(M, 2) edge points it rejected.")
        .def_readonly("residuals", &Found::residuals,
                      "Signed distance of every edge point, in tooth or spoke order.")
        .def_readonly("calipers", &Found::calipers, "Tooth or spoke index of every edge point.")
        .def("__getattr__", [](const Found &f, const std::string &name) -> py::object {
            // The geometry's own attributes read through: found.radius.
            return f.geometry.attr(name.c_str());
        });

    // Backs measure_profile. The rectangle is packed in field order cx, cy, angle, length,
    // half_width, and the profile values are gathered through collect. Building the array from
    // v.data() without a base object copies the values, so the result outlives v.
    m.def(
        "measure_profile",
        [](const py::object &image, const py::object &centre, double angle, double length,
           double halfWidth) {
            Image img = imageArg(image);
            auto [cx, cy] = pairOf(centre, "centre");
            const QxMeasureRect r = {cx, cy, angle, length, halfWidth};
            ImagePtr keep = img.handle();
            auto v = collect<double>("qxmMeasureProfile", [&](double *out, int32_t cap) {
                return qxmMeasureProfile(keep->image, &r, out, cap);
            });
            return py::array_t<double>(static_cast<py::ssize_t>(v.size()), v.data());
        },
        py::arg("image"), py::arg("centre"), py::arg("angle"), py::arg("length"),
        py::arg("half_width") = 0.0,
        "The profile of a measuring rectangle, one value per pixel of length (NaN outside).");

    // One body serves both rectangle tools: the returned lambda captures pairs and picks
    // qxmMeasurePairs or qxmMeasureEdges. Each appended record is cast to a Python Edge or
    // EdgePair.
    auto rectEdges = [](bool pairs) {
        return [pairs](const py::object &image, const py::object &centre, double angle,
                       double length, double halfWidth, double sigma, double threshold,
                       const std::string &polarity, const std::string &select) -> py::list {
            Image img = imageArg(image);
            auto [cx, cy] = pairOf(centre, "centre");
            const QxMeasureRect r = {cx, cy, angle, length, halfWidth};
            const QxEdgeParams p = edgeParams(sigma, threshold, polarity, select);
            ImagePtr keep = img.handle();
            py::list out;
            if (pairs) {
                for (const auto &e : collect<QxEdgePair>("qxmMeasurePairs", [&](auto *o, int c) {
                         return qxmMeasurePairs(keep->image, &r, &p, o, c);
                     }))
                    out.append(e);
            } else {
                for (const auto &e : collect<QxEdge1D>("qxmMeasureEdges", [&](auto *o, int c) {
                         return qxmMeasureEdges(keep->image, &r, &p, o, c);
                     }))
                    out.append(e);
            }
            return out;
        };
    };
    // Shared description of the rectangle arguments; each of the two functions appends its own
    // last sentence.
    const char *rectDoc =
        "Edges along a measuring rectangle: centre (x, y), angle (degrees, turning from +x "
        "towards +y), length, half_width; the profile is the mean across the width, its "
        "Gaussian derivative (sigma) finds edges reaching threshold (grey levels per pixel).  "
        "polarity 'all', 'rising' (dark to bright) or 'falling'; select 'all', 'first', "
        "'last' or 'strongest'.";
    m.def("measure_edges", rectEdges(false), py::arg("image"), py::arg("centre"), py::arg("angle"),
          py::arg("length"), py::arg("half_width") = 0.0, py::arg("sigma") = 1.0,
          py::arg("threshold") = 20.0, py::arg("polarity") = "all", py::arg("select") = "all",
          (std::string(rectDoc) + "  Answers a list of Edge.").c_str());
    m.def("measure_pairs", rectEdges(true), py::arg("image"), py::arg("centre"), py::arg("angle"),
          py::arg("length"), py::arg("half_width") = 0.0, py::arg("sigma") = 1.0,
          py::arg("threshold") = 20.0, py::arg("polarity") = "all", py::arg("select") = "all",
          (std::string(rectDoc) +
           "  Answers a list of EdgePair: an edge of the polarity ('rising': bright bars, "
           "'falling': dark bars) and the next edge of the opposite one.")
              .c_str());

    // The arc counterpart of rectEdges: the same pattern, with a QxMeasureArc packed as cx, cy,
    // radius, start, sweep, half_width.
    auto arcEdges = [](bool pairs) {
        return [pairs](const py::object &image, const py::object &centre, double radius,
                       double start, double sweep, double halfWidth, double sigma, double threshold,
                       const std::string &polarity, const std::string &select) -> py::list {
            Image img = imageArg(image);
            auto [cx, cy] = pairOf(centre, "centre");
            const QxMeasureArc a = {cx, cy, radius, start, sweep, halfWidth};
            const QxEdgeParams p = edgeParams(sigma, threshold, polarity, select);
            ImagePtr keep = img.handle();
            py::list out;
            if (pairs) {
                for (const auto &e : collect<QxEdgePair>("qxmMeasurePairsArc", [&](auto *o, int c) {
                         return qxmMeasurePairsArc(keep->image, &a, &p, o, c);
                     }))
                    out.append(e);
            } else {
                for (const auto &e : collect<QxEdge1D>("qxmMeasureEdgesArc", [&](auto *o, int c) {
                         return qxmMeasureEdgesArc(keep->image, &a, &p, o, c);
                     }))
                    out.append(e);
            }
            return out;
        };
    };
    m.def("measure_edges_arc", arcEdges(false), py::arg("image"), py::arg("centre"),
          py::arg("radius"), py::arg("start_angle"), py::arg("sweep"), py::arg("half_width") = 0.0,
          py::arg("sigma") = 1.0, py::arg("threshold") = 20.0, py::arg("polarity") = "all",
          py::arg("select") = "all",
          "Edges along an annular arc: the profile runs along the circle of radius from "
          "start_angle over sweep degrees, averaged radially over +-half_width.");
    m.def("measure_pairs_arc", arcEdges(true), py::arg("image"), py::arg("centre"),
          py::arg("radius"), py::arg("start_angle"), py::arg("sweep"), py::arg("half_width") = 0.0,
          py::arg("sigma") = 1.0, py::arg("threshold") = 20.0, py::arg("polarity") = "all",
          py::arg("select") = "all", "Pairs of edges along an annular arc (see measure_pairs).");

    // Runs the edge detector on a given 1-d profile instead of sampling an image. pv and pxy point
    // into v and xy, which live until the lambda returns, so they stay valid inside collect's
    // GIL-free calls.
    m.def(
        "profile_edges",
        [](const py::object &values, const py::object &positions, double sigma, double threshold,
           const std::string &polarity, const std::string &select) {
            auto v = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
            if (!v || v.ndim() != 1)
                throw py::value_error("values must be a 1-d array");
            py::array_t<double, py::array::c_style | py::array::forcecast> xy;
            if (!positions.is_none()) {
                xy = pointsArg(positions);
                // Positions must match the values row for row; 50 values need a (50, 2) positions
                // array.
                if (xy.shape(0) != v.shape(0))
                    throw py::value_error("positions must hold one (x, y) per value");
            }
            const QxEdgeParams p = edgeParams(sigma, threshold, polarity, select);
            const int32_t n = static_cast<int32_t>(v.shape(0));
            const double *pv = v.data();
            // xy stays empty when positions is None, so the SDK then receives a null positions
            // pointer and data() is only taken from a filled array.
            const double *pxy = positions.is_none() ? nullptr : xy.data();
            py::list out;
            for (const auto &e : collect<QxEdge1D>("qxmProfileEdges", [&](auto *o, int c) {
                     return qxmProfileEdges(pv, pxy, n, &p, o, c);
                 }))
                out.append(e);
            return out;
        },
        py::arg("values"), py::arg("positions") = py::none(), py::arg("sigma") = 1.0,
        py::arg("threshold") = 20.0, py::arg("polarity") = "all", py::arg("select") = "all",
        "Edges of a sampled profile (samples one pixel apart, e.g. a qx.Cut path's values); "
        "positions is an optional (N, 2) array of the samples' x, y.  NaN values are outside.");

    // Backs find_line. The expected segment and the caliper and edge settings go to qxmFindLine,
    // which fills f and writes gauge points into pts; n is the number written.
    m.def(
        "find_line",
        [](const py::object &image, const py::object &start, const py::object &end, int32_t count,
           double searchLength, double halfWidth, double sigma, double threshold,
           const std::string &polarity, const std::string &select, const std::string &method) {
            Image img = imageArg(image);
            auto [x1, y1] = pairOf(start, "start");
            auto [x2, y2] = pairOf(end, "end");
            // Packed in field order: tooth count, fit method code, search length, half width.
            const QxCaliperParams c = {count, methodCode(method), searchLength, halfWidth};
            const QxEdgeParams p = edgeParams(sigma, threshold, polarity, select);
            ImagePtr keep = img.handle();
            QxFoundLine f{};
            // Room for one gauge point per tooth; a count of 0 or less gives an empty buffer.
            std::vector<QxGaugePoint> pts(count > 0 ? static_cast<size_t>(count) : 0);
            int32_t n = 0;
            {
                py::gil_scoped_release nogil;
                n = qxmFindLine(keep->image, x1, y1, x2, y2, &c, &p, &f, pts.data(),
                                static_cast<int32_t>(pts.size()));
            }
            // A negative n raises after the GIL is back; otherwise pts is trimmed to the n points
            // written.
            if (n < 0)
                throwLastError("qxmFindLine");
            pts.resize(static_cast<size_t>(n));
            // The LineFit is cast into a Python object, and its rms doubles as Found.rms.
            Found found = foundOf(py::cast(f.line), f.line.rms, pts);
            // start and end are the segment's ends as the SDK placed them on the fitted line.
            found.start = py::make_tuple(f.start.x, f.start.y);
            found.end = py::make_tuple(f.end.x, f.end.y);
            return found;
        },
        py::arg("image"), py::arg("start"), py::arg("end"), py::arg("count") = 10,
        py::arg("search_length") = 40.0, py::arg("half_width") = 2.0, py::arg("sigma") = 1.0,
        py::arg("threshold") = 20.0, py::arg("polarity") = "all", py::arg("select") = "strongest",
        py::arg("method") = "tukey",
        "Finds a line near the expected segment start-end: count teeth across it (each "
        "search_length long, pointing 90 degrees from the segment's direction), one edge each "
        "(select; 'all' takes the strongest), then a robust fit (method 'lsq', 'huber', "
        "'tukey').  Answers a Found: geometry (LineFit), start and end (the segment's ends on "
        "the line), rms, inliers, outliers, residuals.");

    // Backs find_circle along the same path as find_line, with spokes around the expected circle;
    // Found.start and Found.end stay None.
    m.def(
        "find_circle",
        [](const py::object &image, const py::object &centre, double radius, int32_t count,
           double searchLength, double halfWidth, double sigma, double threshold,
           const std::string &polarity, const std::string &select, const std::string &method) {
            Image img = imageArg(image);
            auto [cx, cy] = pairOf(centre, "centre");
            const QxCaliperParams c = {count, methodCode(method), searchLength, halfWidth};
            const QxEdgeParams p = edgeParams(sigma, threshold, polarity, select);
            ImagePtr keep = img.handle();
            QxFoundCircle f{};
            std::vector<QxGaugePoint> pts(count > 0 ? static_cast<size_t>(count) : 0);
            int32_t n = 0;
            {
                py::gil_scoped_release nogil;
                n = qxmFindCircle(keep->image, cx, cy, radius, &c, &p, &f, pts.data(),
                                  static_cast<int32_t>(pts.size()));
            }
            if (n < 0)
                throwLastError("qxmFindCircle");
            pts.resize(static_cast<size_t>(n));
            return foundOf(py::cast(f.circle), f.circle.rms, pts);
        },
        py::arg("image"), py::arg("centre"), py::arg("radius"), py::arg("count") = 36,
        py::arg("search_length") = 30.0, py::arg("half_width") = 2.0, py::arg("sigma") = 1.0,
        py::arg("threshold") = 20.0, py::arg("polarity") = "all", py::arg("select") = "strongest",
        py::arg("method") = "tukey",
        "Finds a circle near the expected one: count spokes centred on the expected rim, "
        "pointing outwards (so 'rising' means darker inside), one edge each, then a robust "
        "circle fit.  Answers a Found: geometry (CircleFit), rms, inliers, outliers, "
        "residuals; found.centre and found.radius read through to the geometry.");

    // Backs edges_subpix. The chains are handed to a unique_ptr straight after the null check, so
    // qxmDestroyEdgeChains runs even if building an array raises.
    m.def(
        "edges_subpix",
        [](const py::object &image, double sigma, double low, double high, bool withClosed) {
            Image img = imageArg(image);
            ImagePtr keep = img.handle();
            QxEdgeChains *c = nullptr;
            {
                py::gil_scoped_release nogil;
                c = qxmEdgesSubpix(keep->image, sigma, low, high);
            }
            // A null result is raised before ownership is taken, so there is nothing to destroy.
            if (!c)
                throwLastError("qxmEdgesSubpix");
            std::unique_ptr<QxEdgeChains, void (*)(QxEdgeChains *)> own(c, qxmDestroyEdgeChains);
            py::list out;
            for (int32_t i = 0; i < c->chainCount; ++i) {
                const QxEdgeChain &ch = c->chains[i];
                // Each chain becomes its own (count, 2) float32 array, with its count point
                // records copied into the array's buffer. Nothing refers to the chains after they
                // are destroyed.
                py::array_t<float> a(
                    {static_cast<py::ssize_t>(ch.count), static_cast<py::ssize_t>(2)});
                std::memcpy(a.mutable_data(), ch.points, sizeof(__qx_point_f_) * ch.count);
                // With closed=True, each array is paired with the chain's closed flag converted to
                // a bool.
                if (withClosed)
                    out.append(py::make_tuple(a, ch.closed != 0));
                else
                    out.append(a);
            }
            return out;
        },
        py::arg("image"), py::arg("sigma") = 1.0, py::arg("low") = 10.0, py::arg("high") = 20.0,
        py::kw_only(), py::arg("closed") = false,
        "Sub-pixel Canny-style edges, linked: a list of (N, 2) float32 arrays of x, y (with "
        "closed=True, (array, is_closed) tuples).  Thresholds are gradient magnitudes in grey "
        "levels per pixel of the image smoothed by sigma.");

    // Backs fit_line. pointsArg makes the points a contiguous float64 (N, 2) array whose rows are
    // read as __qx_point_f64_ records. A zero answer from qxmFitLine raises through
    // throwLastError; on success the LineFit is returned by value.
    m.def(
        "fit_line",
        [](const py::object &points, const std::string &method) {
            auto a = pointsArg(points);
            const int32_t code = methodCode(method);
            QxLineFit r{};
            int32_t ok = 0;
            {
                py::gil_scoped_release nogil;
                ok = qxmFitLine(reinterpret_cast<const __qx_point_f64_ *>(a.data()),
                                static_cast<int32_t>(a.shape(0)), code, &r);
            }
            if (!ok)
                throwLastError("qxmFitLine");
            return r;
        },
        py::arg("points"), py::arg("method") = "lsq",
        "Line through (N, 2) points: method 'lsq' (total least squares), 'huber' or 'tukey'.");
    // Same path as fit_line, using qxmFitCircle, with the method codes taken from the same list.
    m.def(
        "fit_circle",
        [](const py::object &points, const std::string &method) {
            auto a = pointsArg(points);
            const int32_t code = methodCode(method);
            QxCircleFit r{};
            int32_t ok = 0;
            {
                py::gil_scoped_release nogil;
                ok = qxmFitCircle(reinterpret_cast<const __qx_point_f64_ *>(a.data()),
                                  static_cast<int32_t>(a.shape(0)), code, &r);
            }
            if (!ok)
                throwLastError("qxmFitCircle");
            return r;
        },
        py::arg("points"), py::arg("method") = "lsq",
        "Circle through (N, 2) points: 'algebraic', 'lsq' (algebraic then geometric), "
        "'huber' or 'tukey'.");
    // Same path again with qxmFitEllipse, answering an EllipseFit whose geometry sits in its box
    // member.
    m.def(
        "fit_ellipse",
        [](const py::object &points, const std::string &method) {
            auto a = pointsArg(points);
            const int32_t code = methodCode(method);
            QxEllipseFit r{};
            int32_t ok = 0;
            {
                py::gil_scoped_release nogil;
                ok = qxmFitEllipse(reinterpret_cast<const __qx_point_f64_ *>(a.data()),
                                   static_cast<int32_t>(a.shape(0)), code, &r);
            }
            if (!ok)
                throwLastError("qxmFitEllipse");
            return r;
        },
        py::arg("points"), py::arg("method") = "lsq",
        "Ellipse through (N, 2) points: 'algebraic' (direct least squares), 'lsq' (then "
        "geometric), 'huber' or 'tukey'.");
}

} // namespace qxpy
