// blobs.cpp - blob lists and their features: qx.label (raw blobs),
// qx.cluster_blobs, qx.contour_blobs, qx.BlobList and qx.Blob.
//
// A BlobList owns the SDK's sequence and its blobs; a Blob taken from it
// keeps the list's memory alive, so blobs stay usable after the list is
// closed or dropped.  The features of a whole list are measured in one call
// without the GIL and come back as columns (numpy arrays).
#include "binding.h"

namespace qxpy {

namespace {

struct ListHandle {
    QxSequence *seq = nullptr;
    std::vector<QxBlob *> blobs; // the sequence's values, in its order
    explicit ListHandle(QxSequence *s) : seq(s), blobs(sequenceValues<QxBlob>(s)) {}
    ~ListHandle() { qxReleaseBlobList(&seq); }
    ListHandle(const ListHandle &) = delete;
    ListHandle &operator=(const ListHandle &) = delete;
};
using ListPtr = std::shared_ptr<ListHandle>;

class Blob {
public:
    Blob(ListPtr owner, QxBlob *blob) : owner_(std::move(owner)), blob_(blob) {}
    const QxBlob *get() const { return blob_; }
    QxBlob *mutableBlob() const { return blob_; }

private:
    ListPtr owner_;
    QxBlob *blob_;
};

class BlobList {
public:
    explicit BlobList(ListPtr handle) : handle_(std::move(handle)) {}
    const ListPtr &handle() const
    {
        if (!handle_)
            throw py::value_error("operation on a closed qx.BlobList");
        return handle_;
    }
    void close() { handle_.reset(); }
    bool closed() const { return !handle_; }

private:
    ListPtr handle_;
};

// The gray image of the gray measures, or null for None.
const QxImage *grayOf(const py::object &gray, ImagePtr &keep)
{
    if (gray.is_none())
        return nullptr;
    if (!py::isinstance<Image>(gray))
        throw py::type_error("gray must be a qx.Image or None");
    const Image &image = gray.cast<const Image &>();
    requireType(image, QIT_GRAY, "the gray measures");
    keep = image.handle();
    return keep->image;
}

// Every feature of one blob, in the order of the C host's table.
struct Features {
    uint32_t area;
    __qx_point_f_ centroid;
    __qx_point_ offset;
    int32_t width, height;
    __qx_rect rect;
    int32_t perimeter;
    double circularity, slope, density;
    __qx_box2d_ box;
    double graySum, grayMean, grayStd, strength;
};

Features measure(const QxBlob *blob, const QxImage *gray)
{
    Features f{};
    f.area = qxbGetArea(blob);
    f.centroid = qxbGetCentroid(blob);
    f.offset = qxbGetOffset(blob);
    f.width = qxbGetWidth(blob);
    f.height = qxbGetHeight(blob);
    f.rect = qxbGetRect(blob);
    f.perimeter = qxbGetPerimeter(blob);
    f.circularity = qxbGetCircular(blob);
    f.slope = qxbGetSlope(blob);
    f.density = qxbGetDensity(blob, 0, nullptr);
    f.box = qxbGetBoundBox(blob);
    if (gray) {
        f.graySum = qxbGetSummaryF64(blob, gray, &f.grayMean, &f.grayStd);
        f.strength = qxbGetStrength(blob, gray);
    }
    return f;
}

py::dict featureDict(const Features &f, bool withGray)
{
    py::dict d;
    d["area"] = f.area;
    d["centroid_x"] = f.centroid.x;
    d["centroid_y"] = f.centroid.y;
    d["left"] = f.offset.x;
    d["top"] = f.offset.y;
    d["width"] = f.width;
    d["height"] = f.height;
    d["rect_right"] = f.rect.right;
    d["rect_bottom"] = f.rect.bottom;
    d["perimeter"] = f.perimeter;
    d["circularity"] = f.circularity;
    d["slope"] = f.slope;
    d["density"] = f.density;
    d["box_cx"] = f.box.cx;
    d["box_cy"] = f.box.cy;
    d["box_width"] = f.box.width;
    d["box_height"] = f.box.height;
    d["box_angle"] = f.box.angle;
    if (withGray) {
        d["gray_sum"] = f.graySum;
        d["gray_mean"] = f.grayMean;
        d["gray_std"] = f.grayStd;
        d["strength"] = f.strength;
    }
    return d;
}

// One numpy column per feature; centroids stay 32-bit floats, as measured.
py::dict featureColumns(const std::vector<Features> &all, bool withGray)
{
    const auto n = static_cast<py::ssize_t>(all.size());
    py::dict d;
    auto column = [&](const char *name, auto pick) {
        using T = decltype(pick(all[0]));
        py::array_t<T> col(n);
        T *out = col.mutable_data();
        for (py::ssize_t i = 0; i < n; ++i)
            out[i] = pick(all[static_cast<size_t>(i)]);
        d[name] = col;
    };
    if (all.empty()) {
        // Still the right columns, so that tables of no blobs stack.
        std::vector<Features> one(1);
        py::dict shape = featureColumns(one, withGray);
        for (auto item : shape)
            d[item.first] = item.second.attr("__getitem__")(py::slice(0, 0, 1));
        return d;
    }
    column("area", [](const Features &f) { return f.area; });
    column("centroid_x", [](const Features &f) { return f.centroid.x; });
    column("centroid_y", [](const Features &f) { return f.centroid.y; });
    column("left", [](const Features &f) { return f.offset.x; });
    column("top", [](const Features &f) { return f.offset.y; });
    column("width", [](const Features &f) { return f.width; });
    column("height", [](const Features &f) { return f.height; });
    column("rect_right", [](const Features &f) { return f.rect.right; });
    column("rect_bottom", [](const Features &f) { return f.rect.bottom; });
    column("perimeter", [](const Features &f) { return f.perimeter; });
    column("circularity", [](const Features &f) { return f.circularity; });
    column("slope", [](const Features &f) { return f.slope; });
    column("density", [](const Features &f) { return f.density; });
    column("box_cx", [](const Features &f) { return f.box.cx; });
    column("box_cy", [](const Features &f) { return f.box.cy; });
    column("box_width", [](const Features &f) { return f.box.width; });
    column("box_height", [](const Features &f) { return f.box.height; });
    column("box_angle", [](const Features &f) { return f.box.angle; });
    if (withGray) {
        column("gray_sum", [](const Features &f) { return f.graySum; });
        column("gray_mean", [](const Features &f) { return f.grayMean; });
        column("gray_std", [](const Features &f) { return f.grayStd; });
        column("strength", [](const Features &f) { return f.strength; });
    }
    return d;
}

// A list from what a labelling call answered: null means no blob (or, for
// the calls that cannot say otherwise, no memory): an empty list.
BlobList makeList(QxSequence *seq)
{
    return BlobList(std::make_shared<ListHandle>(seq));
}

template <class Call> BlobList labelWith(const Image &image, const char *what, Call call)
{
    requireType(image, QIT_BIN, what);
    ImagePtr keep = image.handle();
    QxSequence *seq = nullptr;
    {
        py::gil_scoped_release nogil;
        seq = call(keep->image);
    }
    return makeList(seq);
}

py::array_t<int32_t> pointArray(const __qx_point_ *pts, int32_t count)
{
    py::array_t<int32_t> out({static_cast<py::ssize_t>(count), py::ssize_t{2}});
    if (count > 0)
        std::memcpy(out.mutable_data(), pts, static_cast<size_t>(count) * sizeof *pts);
    return out;
}

py::tuple boxTuple(const __qx_box2d_ &b)
{
    return py::make_tuple(b.cx, b.cy, b.width, b.height, b.angle);
}

} // namespace

void registerBlobs(py::module_ &m)
{
    m.attr("BLOB_NONE") = BLOB_NONE;
    m.attr("BLOB_RAW") = BLOB_RAW;
    m.attr("BLOB_CONTOUR") = BLOB_CONTOUR;
    m.attr("BLOB_CLUSTER") = BLOB_CLUSTER;

    py::class_<Blob>(m, "Blob", R"doc(One blob of a BlobList: a connected group of set pixels.

Coordinates are image columns (x) and rows (y).  The blob stays usable as
long as this object lives, also after its list is closed.)doc")
        .def_property_readonly("encoder", [](const Blob &b) { return qxbGetEncoder(b.get()); })
        .def_property(
            "tag", [](const Blob &b) { return qxbGetTag(b.get()); },
            [](Blob &b, int32_t tag) { qxbSetTag(b.mutableBlob(), tag); })
        .def_property_readonly("area", [](const Blob &b) { return qxbGetArea(b.get()); })
        .def_property_readonly("centroid",
                               [](const Blob &b) {
                                   const __qx_point_f_ c = qxbGetCentroid(b.get());
                                   return py::make_tuple(c.x, c.y);
                               })
        .def_property_readonly(
            "offset",
            [](const Blob &b) {
                const __qx_point_ p = qxbGetOffset(b.get());
                return py::make_tuple(p.x, p.y);
            },
            "Top-left pixel (x, y) of the blob's box.")
        .def_property_readonly("width", [](const Blob &b) { return qxbGetWidth(b.get()); })
        .def_property_readonly("height", [](const Blob &b) { return qxbGetHeight(b.get()); })
        .def_property_readonly(
            "rect",
            [](const Blob &b) {
                const __qx_rect r = qxbGetRect(b.get());
                return py::make_tuple(r.left, r.top, r.right, r.bottom);
            },
            "(left, top, right, bottom), right and bottom one past the box.")
        .def_property_readonly(
            "bound_box", [](const Blob &b) { return boxTuple(qxbGetBoundBox(b.get())); },
            "Minimum-area rotated box (cx, cy, width, height, angle).")
        .def_property_readonly("perimeter", [](const Blob &b) { return qxbGetPerimeter(b.get()); })
        .def_property_readonly("circularity", [](const Blob &b) { return qxbGetCircular(b.get()); })
        .def_property_readonly("slope", [](const Blob &b) { return qxbGetSlope(b.get()); })
        .def(
            "density",
            [](const Blob &b, int32_t part) { return qxbGetDensity(b.get(), part, nullptr); },
            py::arg("part") = 0,
            "Share of the box covered: part 0 the whole box, 1 top, 2 right, 4 bottom, "
            "8 left half, 3/6/9/12 quarters.")
        .def(
            "summary",
            [](const Blob &b, const Image &gray) {
                requireType(gray, QIT_GRAY, "Blob.summary");
                double mean = 0.0, deviation = 0.0;
                const double sum = qxbGetSummaryF64(b.get(), gray.get(), &mean, &deviation);
                return py::make_tuple(sum, mean, deviation);
            },
            py::arg("gray"), "(sum, mean, standard deviation) of the gray values under the blob.")
        .def(
            "strength",
            [](const Blob &b, const Image &gray) {
                requireType(gray, QIT_GRAY, "Blob.strength");
                return qxbGetStrength(b.get(), gray.get());
            },
            py::arg("gray"), "Mean gray inside the blob minus the mean over the rest of its box.")
        .def(
            "hit_test",
            [](const Blob &b, int32_t x, int32_t y) { return qxbHitTest(b.get(), x, y) != 0; },
            py::arg("x"), py::arg("y"))
        .def(
            "distance",
            [](const Blob &a, const Blob &b, int32_t type) {
                return qxbDistance(a.get(), b.get(), type);
            },
            py::arg("other"), py::arg("type") = 0,
            "0: between centroids, 1: between boxes, 2: between rotated boxes.")
        .def(
            "to_image",
            [](const Blob &b) {
                return adoptImage(qxTransformToImage(b.get(), nullptr), "qxTransformToImage");
            },
            "A binary image of the blob's box, 1 at its pixels.")
        .def_property_readonly(
            "points",
            [](const Blob &b) -> py::object {
                int32_t count = 0;
                const __qx_point_ *pts = qxbGetClusterData(b.get(), &count);
                if (!pts)
                    return py::none();
                return pointArray(pts, count);
            },
            "The (n, 2) pixel positions of a cluster blob, else None.")
        .def_property_readonly(
            "edges",
            [](const Blob &b) -> py::object {
                const int32_t n = qxbGetEdges(b.get(), nullptr, 0);
                if (n < 1)
                    return py::none();
                std::vector<__qx_point_> pts(static_cast<size_t>(n));
                const int32_t got = qxbGetEdges(b.get(), pts.data(), n);
                return pointArray(pts.data(), got);
            },
            "The (n, 2) outline points of a contour blob, else None.")
        .def(
            "features",
            [](const Blob &b, const py::object &gray) {
                ImagePtr keep;
                const QxImage *g = grayOf(gray, keep);
                return featureDict(measure(b.get(), g), g != nullptr);
            },
            py::arg("gray") = py::none(),
            "Every feature as a dict; with a gray image also the gray measures.")
        .def("__repr__", [](const Blob &b) {
            const __qx_point_ p = qxbGetOffset(b.get());
            return "<qx.Blob area " + std::to_string(qxbGetArea(b.get())) + " at (" +
                   std::to_string(p.x) + ", " + std::to_string(p.y) + ")>";
        });

    py::class_<BlobList>(m, "BlobList", R"doc(The blobs found in a binary image, in label order.

A sequence of qx.Blob.  close() (or a with block) releases the list at once;
blobs taken from it keep their memory.)doc")
        .def("__len__", [](const BlobList &l) { return l.handle()->blobs.size(); })
        .def("__getitem__",
             [](const BlobList &l, py::ssize_t i) {
                 const ListPtr &h = l.handle();
                 const auto n = static_cast<py::ssize_t>(h->blobs.size());
                 if (i < 0)
                     i += n;
                 if (i < 0 || i >= n)
                     throw py::index_error("blob index out of range");
                 return Blob(h, h->blobs[static_cast<size_t>(i)]);
             })
        .def("__iter__",
             [](const BlobList &l) {
                 const ListPtr &h = l.handle();
                 py::list items;
                 for (QxBlob *b : h->blobs)
                     items.append(py::cast(Blob(h, b)));
                 return items.attr("__iter__")();
             })
        .def(
            "features",
            [](const BlobList &l, const py::object &gray) {
                ImagePtr keepGray;
                const QxImage *g = grayOf(gray, keepGray);
                ListPtr h = l.handle();
                std::vector<Features> all;
                {
                    py::gil_scoped_release nogil;
                    all.reserve(h->blobs.size());
                    for (const QxBlob *b : h->blobs)
                        all.push_back(measure(b, g));
                }
                return featureColumns(all, g != nullptr);
            },
            py::arg("gray") = py::none(),
            "Every feature of every blob as a dict of numpy columns, measured without the "
            "GIL; with a gray image also the gray measures.")
        .def_property_readonly("closed", &BlobList::closed)
        .def("close", &BlobList::close)
        .def(
            "__enter__", [](BlobList &self) -> BlobList & { return self; },
            py::return_value_policy::reference)
        .def("__exit__", [](BlobList &self, py::args) { self.close(); })
        .def("__repr__", [](const BlobList &l) {
            return l.closed()
                       ? std::string("<qx.BlobList closed>")
                       : "<qx.BlobList of " + std::to_string(l.handle()->blobs.size()) + " blobs>";
        });

    m.def(
        "label",
        [](const Image &binary, bool eight, uint32_t minArea) {
            return labelWith(binary, "label", [&](const QxImage *img) {
                return qxTransToRawList(img, eight ? 1 : 0, minArea);
            });
        },
        py::arg("binary"), py::arg("eight_connected") = true, py::arg("min_area") = 0,
        "Raw blobs of a binary image, one per component of at least min_area pixels.");
    m.def(
        "cluster_blobs",
        [](const Image &binary, bool eight, int32_t level) {
            return labelWith(binary, "cluster_blobs", [&](const QxImage *img) {
                return qxTransToClusterList(img, eight ? 1 : 0, level);
            });
        },
        py::arg("binary"), py::arg("eight_connected") = true, py::arg("level") = 0,
        "Cluster blobs (point lists) of the components of at least 2 pixels.");
    m.def(
        "contour_blobs",
        [](const Image &binary, int32_t method, int32_t flags, int32_t mode) {
            return labelWith(binary, "contour_blobs", [&](const QxImage *img) {
                return qxTransToContourList(img, method, flags, mode);
            });
        },
        py::arg("binary"), py::arg("method") = 0, py::arg("flags") = 0, py::arg("mode") = 7,
        "Contour blobs, one per traced outline (flags 0x10000 also traces holes).");
}

} // namespace qxpy
