// contours.cpp - qx.find_contours: the outlines of a binary image, each a
// qx.Contour with its points and measures.
#include "binding.h"

namespace qxpy {

namespace {

// Owns the sequence that qxFindContours returned, plus the contour pointers read out of it once at
// construction. The destructor hands the sequence back to qxReleaseContours, so those pointers are
// usable only while this object lives.
struct ContourSet {
    QxSequence *seq = nullptr;
    std::vector<QxContour *> contours;
    explicit ContourSet(QxSequence *s) : seq(s), contours(sequenceValues<QxContour>(s)) {}
    ~ContourSet() { qxReleaseContours(&seq); }
    // Copying is deleted so that one ContourSet alone releases a given sequence; contours share it
    // through a shared_ptr instead.
    ContourSet(const ContourSet &) = delete;
    ContourSet &operator=(const ContourSet &) = delete;
};

// One contour; it keeps the whole set it came from alive.
class Contour {
public:
    // Every Contour from one find_contours call holds the same ContourSet through set_. The
    // sequence is released only after the returned list and every Contour taken from it are gone.
    // c_ points into that set and is never freed here.
    Contour(std::shared_ptr<ContourSet> set, const QxContour *c) : set_(std::move(set)), c_(c) {}
    const QxContour *get() const { return c_; }

private:
    std::shared_ptr<ContourSet> set_;
    const QxContour *c_;
};

py::list findContours(const py::object &binaryArg, int32_t method, int32_t retrieval, int32_t param,
                      int32_t keep)
{
    const Image binary = imageArg(binaryArg, true);
    requireType(binary, QIT_BIN, "find_contours");
    // Holding the handle keeps the image alive while the trace runs without the GIL.
    ImagePtr img = binary.handle();
    QxSequence *seq = nullptr;
    {
        // The trace touches no Python object, so other Python threads may run meanwhile.
        py::gil_scoped_release nogil;
        seq = qxFindContours(img->image, method, retrieval, param, keep);
    }
    // The set is built before any Contour, so each py::cast copies the same shared_ptr and the
    // list ends up holding one reference per contour.
    auto set = std::make_shared<ContourSet>(seq);
    py::list out;
    for (const QxContour *c : set->contours)
        out.append(py::cast(Contour(set, c)));
    return out;
}

} // namespace

void registerContours(py::module_ &m)
{
    py::class_<Contour>(m, "Contour", "An outline traced in a binary image.")
        .def_property_readonly(
            "type", [](const Contour &c) { return qxGetContourType(c.get()); },
            ">= 1 closed outline, 0 open chain.")
        .def_property_readonly(
            "points",
            [](const Contour &c) {
                // Builds a fresh (n, 2) int32 array and copies n * sizeof(__qx_point_) bytes into
                // it; the two sizes agree when a point is two 32-bit coordinates. For example, n =
                // 3 gives a 3 x 2 array of 24 bytes. n = 0 gives an empty (0, 2) array and skips
                // the copy.
                const int32_t n = qxGetContourSize(c.get());
                py::array_t<int32_t> out({static_cast<py::ssize_t>(n), py::ssize_t{2}});
                if (n > 0)
                    std::memcpy(out.mutable_data(), qxGetContourData(c.get()),
                                static_cast<size_t>(n) * sizeof(__qx_point_));
                return out;
            },
            "The (n, 2) points (x, y) in chain order, a copy.")
        .def("__len__", [](const Contour &c) { return qxGetContourSize(c.get()); })
        .def_property_readonly(
            "area", [](const Contour &c) { return qxGetContourArea(c.get()); },
            "The polygon area of the points (cv2.contourArea of the same points); 0 for an "
            "open chain.")
        .def_property_readonly(
            "perimeter", [](const Contour &c) { return qxGetContourFeature(c.get(), 2); },
            "The length of the polyline through the points, closed for an outline "
            "(cv2.arcLength(points, True)); a single point measures 1.0.")
        .def_property_readonly(
            "circularity", [](const Contour &c) { return qxGetContourCircular(c.get()); },
            "4 pi area / perimeter^2 of a closed outline, in [0, 1]; 0 for an open chain.")
        .def_property_readonly(
            "rect",
            [](const Contour &c) {
                const __qx_rect r = qxGetContourRect(c.get());
                return py::make_tuple(r.left, r.top, r.right, r.bottom);
            },
            "Inclusive (left, top, right, bottom).")
        .def_property_readonly("bound_box", [](const Contour &c) {
            const __qx_box2d_ b = qxGetContourBoundBox(c.get());
            return py::make_tuple(b.cx, b.cy, b.width, b.height, b.angle);
        });

    // Defaults are method 0 (8-connected chains), retrieval 0x10000 (holes traced too), param 7
    // and keep 0; all four pass straight to qxFindContours.
    m.def("find_contours", &findContours, py::arg("binary"), py::arg("method") = 0,
          py::arg("retrieval") = 0x10000, py::arg("param") = 7, py::arg("keep") = 0,
          R"doc(The outlines of a binary image (at least 3 x 3; a qx.Image or a 2-d
uint8 array of 0 and 1) as a list of qx.Contour.

method: 0 8-connected pixel chains, 1 4-connected, 2 crack outlines, 3 and 10
run end points; retrieval 0x10000 traces holes too, anything else only outer
outlines; keep > 0 keeps the longest ones.  An empty list when nothing is
found.)doc");
}

} // namespace qxpy
