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

// Owns one SDK blob sequence: the vector is filled once, at construction, from the sequence's
// values in order, and the destructor releases the sequence when the last shared_ptr to this
// handle goes away, whether that last owner is the BlobList, a Blob or a measuring call. A null
// sequence gives an empty vector, since sequenceValues reads nothing from null.
struct ListHandle {
    QxSequence *seq = nullptr;
    std::vector<QxBlob *> blobs; // the sequence's values, in its order
    explicit ListHandle(QxSequence *s) : seq(s), blobs(sequenceValues<QxBlob>(s)) {}
    // The pointers in blobs point into the memory this release frees, so nothing may use them once
    // the handle is gone; copying is deleted so only the shared_ptr can own the handle.
    ~ListHandle() { qxReleaseBlobList(&seq); }
    ListHandle(const ListHandle &) = delete;
    ListHandle &operator=(const ListHandle &) = delete;
};
using ListPtr = std::shared_ptr<ListHandle>;

// A single blob as Python sees it: owner_ keeps the whole list, and with it the memory blob_
// points into, alive for as long as this object exists, whatever happens to the BlobList it came
// from.
class Blob {
public:
    Blob(ListPtr owner, QxBlob *blob) : owner_(std::move(owner)), blob_(blob) {}
    const QxBlob *get() const { return blob_; }
    // Gives non-const access through a const Blob; only the tag setter uses it, and the pointer
    // itself never changes.
    QxBlob *mutableBlob() const { return blob_; }

private:
    ListPtr owner_;
    QxBlob *blob_;
};

// The Python BlobList: one shared reference to the list handle, which close() drops; Blobs and
// running calls that copied the handle keep the memory until they finish.
class BlobList {
public:
    explicit BlobList(ListPtr handle) : handle_(std::move(handle)) {}
    const ListPtr &handle() const
    {
        // The methods that read the list go through here, so using the list after close() raises
        // ValueError instead of touching released blobs.
        if (!handle_)
            throw py::value_error("operation on a closed qx.BlobList");
        return handle_;
    }
    // Drops only this object's reference; a Blob or a features call still holding the handle keeps
    // the sequence until it lets go.
    void close() { handle_.reset(); }
    bool closed() const { return !handle_; }

private:
    ListPtr handle_;
};

// The gray image of the gray measures (a qx.Image or a 2-d uint8 array),
// or null for None.
const QxImage *grayOf(const py::object &gray, ImagePtr &keep)
{
    // None leaves the gray columns out: chooseColumns omits them by default and refuses them by
    // name.
    if (gray.is_none())
        return nullptr;
    // imageArg without binary, so a 2-d uint8 array is read as gray; any other image type is
    // refused with TypeError by requireType.
    const Image image = imageArg(gray);
    requireType(image, QIT_GRAY, "the gray measures");
    // keep holds the handle after the local Image goes out of scope, so the returned pointer stays
    // valid while the caller measures without the GIL.
    keep = image.handle();
    return keep->image;
}

// The measures a table can ask for, in groups that are measured together:
// one group costs one pass (or one trace) over the blob.
enum Group : uint32_t {
    // Each group is one bit, so groupsOf can OR the groups of all chosen columns and measure tests
    // each bit once per blob; for example, area plus left gives 1 | 4 = 5.
    kArea = 1u << 0,
    kCentroid = 1u << 1,
    kRect = 1u << 2, // left, top, width, height, right, bottom: kept in the blob
    kPerimeter = 1u << 3,
    kCircularity = 1u << 4,
    kBox = 1u << 5, // the minimum-area box and its angle (slope)
    kDensity = 1u << 6,
    kGray = 1u << 7,
    kStrength = 1u << 8,
    kContour = 1u << 9, // contour length and 4 pi A / P^2 of the outer outline
    // The two groups that read a gray image; chooseColumns uses this mask to leave them out, or
    // refuse them, when no gray image is given.
    kNeedsGray = kGray | kStrength,
};

// Every feature of one blob; only the asked groups are filled.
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
    double contourLength, circularity4pi;
};

// Length and 4 pi area / length^2 of the blob's outer outline, traced as an
// 8-connected pixel chain through the pixel centres (the outline OpenCV's
// findContours gives, measured as arcLength and contourArea do).  The blob
// is copied into an image one pixel larger on every side, so outlines on
// its box's edges and blobs under 3 x 3 pixels are traced like any other.
void outlineMeasures(const QxBlob *blob, double &length, double &circularity)
{
    // Set first so that a failed conversion or allocation returns a length and circularity of 0
    // rather than leaving the caller's fields as they were.
    length = 0.0;
    circularity = 0.0;
    // A binary image of the blob's box, owned here and destroyed at the end.
    QxImage *own = qxTransformToImage(blob, nullptr);
    if (!own)
        return;
    // Two more columns and rows than the box: a 5 x 3 box becomes 7 x 5, leaving one pixel of
    // background on every side.
    QxImage *padded = qxCreateImage(QIT_BIN, own->width + 2, own->height + 2);
    if (padded) {
        // The border must be background, so the whole padded image is cleared before the box is
        // copied into its middle.
        qxiClear(padded);
        // Row y of the box goes to row y + 1 starting at column 1, width bytes per row, one byte
        // for each pixel; the two pitches can differ, so rows are copied one at a time.
        for (int32_t y = 0; y < own->height; ++y)
            std::memcpy(padded->data.ptr + static_cast<int64_t>(y + 1) * padded->pitch + 1,
                        own->data.ptr + static_cast<int64_t>(y) * own->pitch,
                        static_cast<size_t>(own->width));
        // The outlines of the padded image; only the first one found is measured.
        QxSequence *outlines = qxFindContours(padded, 0, 0, 7, 1);
        const std::vector<QxContour *> found = sequenceValues<QxContour>(outlines);
        // With no outline found, both results stay 0.
        if (!found.empty()) {
            length = qxGetContourFeature(found[0], 2);
            circularity = qxGetContourCircular(found[0]);
        }
        // Both are freed inside the padded branch, so a failed padded allocation only destroys
        // own.
        qxReleaseContours(&outlines);
        qxDestroyImage(padded);
    }
    qxDestroyImage(own);
}

// Measures one blob, calling only the SDK getters of the groups set in groups, so a table of area
// and centroid never pays for contour tracing or the rotated box. The gray groups are also skipped
// when gray is null. BlobList.features calls it without the GIL, so it touches no Python objects.
Features measure(const QxBlob *blob, const QxImage *gray, uint32_t groups)
{
    // Value-initialised, so the fields of groups not asked for are 0 rather than indeterminate.
    Features f{};
    if (groups & kArea)
        f.area = qxbGetArea(blob);
    if (groups & kCentroid)
        f.centroid = qxbGetCentroid(blob);
    if (groups & kRect) {
        f.offset = qxbGetOffset(blob);
        f.width = qxbGetWidth(blob);
        f.height = qxbGetHeight(blob);
        f.rect = qxbGetRect(blob);
    }
    if (groups & kPerimeter)
        f.perimeter = qxbGetPerimeter(blob);
    if (groups & kCircularity)
        f.circularity = qxbGetCircular(blob);
    // One group measures both the box and the slope, so asking only for slope also measures the
    // box.
    if (groups & kBox) {
        f.box = qxbGetBoundBox(blob);
        f.slope = qxbGetSlope(blob);
    }
    if (groups & kDensity)
        f.density = qxbGetDensity(blob, 0, nullptr);
    if (gray && (groups & kGray))
        f.graySum = qxbGetSummaryF64(blob, gray, &f.grayMean, &f.grayStd);
    if (gray && (groups & kStrength))
        f.strength = qxbGetStrength(blob, gray);
    // The costliest group: it copies the blob into a new image and traces it.
    if (groups & kContour)
        outlineMeasures(blob, f.contourLength, f.circularity4pi);
    return f;
}

// Builds a 1-d numpy array of T with one entry per blob, filled by pick; it needs the GIL, so it
// runs only after the measuring is done. For three blobs of area 4, 9 and 1, the area column is
// the uint32 array [4, 9, 1].
template <class T, class Pick> py::array columnOf(const std::vector<Features> &all, Pick pick)
{
    py::array_t<T> col(static_cast<py::ssize_t>(all.size()));
    T *out = col.mutable_data();
    for (size_t i = 0; i < all.size(); ++i)
        out[i] = pick(all[i]);
    return col;
}

// One column of the feature table: its name, the group that measures it,
// and how its numpy column is made (centroids stay 32-bit floats, as
// measured; counts and pixel positions integers).
struct Column {
    // The key in the result dicts and the name accepted in names.
    const char *name;
    // The group bit that measure must run to fill this column.
    uint32_t group;
    // The whole-table column: a numpy array with the type the value was measured in.
    py::array (*make)(const std::vector<Features> &);
    // The value for one blob as a double, for Blob.features; integer says whether featureDict
    // turns it back into a Python int.
    double (*one)(const Features &);
    bool integer;
};

using FS = const std::vector<Features> &;
using F1 = const Features &;
// The table order is the order of the names=None result and of the name list in the
// unknown-feature error; chooseColumns keeps the last entry whose name matches.
const Column kColumns[] = {
    {"area", kArea, [](FS a) { return columnOf<uint32_t>(a, [](F1 f) { return f.area; }); },
     [](F1 f) { return double(f.area); }, true},
    {"centroid_x", kCentroid,
     [](FS a) { return columnOf<float>(a, [](F1 f) { return f.centroid.x; }); },
     [](F1 f) { return double(f.centroid.x); }, false},
    {"centroid_y", kCentroid,
     [](FS a) { return columnOf<float>(a, [](F1 f) { return f.centroid.y; }); },
     [](F1 f) { return double(f.centroid.y); }, false},
    {"left", kRect, [](FS a) { return columnOf<int32_t>(a, [](F1 f) { return f.offset.x; }); },
     [](F1 f) { return double(f.offset.x); }, true},
    {"top", kRect, [](FS a) { return columnOf<int32_t>(a, [](F1 f) { return f.offset.y; }); },
     [](F1 f) { return double(f.offset.y); }, true},
    {"width", kRect, [](FS a) { return columnOf<int32_t>(a, [](F1 f) { return f.width; }); },
     [](F1 f) { return double(f.width); }, true},
    {"height", kRect, [](FS a) { return columnOf<int32_t>(a, [](F1 f) { return f.height; }); },
     [](F1 f) { return double(f.height); }, true},
    {"rect_right", kRect,
     [](FS a) { return columnOf<int32_t>(a, [](F1 f) { return f.rect.right; }); },
     [](F1 f) { return double(f.rect.right); }, true},
    {"rect_bottom", kRect,
     [](FS a) { return columnOf<int32_t>(a, [](F1 f) { return f.rect.bottom; }); },
     [](F1 f) { return double(f.rect.bottom); }, true},
    {"perimeter", kPerimeter,
     [](FS a) { return columnOf<int32_t>(a, [](F1 f) { return f.perimeter; }); },
     [](F1 f) { return double(f.perimeter); }, true},
    {"circularity", kCircularity,
     [](FS a) { return columnOf<double>(a, [](F1 f) { return f.circularity; }); },
     [](F1 f) { return f.circularity; }, false},
    {"slope", kBox, [](FS a) { return columnOf<double>(a, [](F1 f) { return f.slope; }); },
     [](F1 f) { return f.slope; }, false},
    {"density", kDensity, [](FS a) { return columnOf<double>(a, [](F1 f) { return f.density; }); },
     [](F1 f) { return f.density; }, false},
    {"box_cx", kBox, [](FS a) { return columnOf<double>(a, [](F1 f) { return f.box.cx; }); },
     [](F1 f) { return f.box.cx; }, false},
    {"box_cy", kBox, [](FS a) { return columnOf<double>(a, [](F1 f) { return f.box.cy; }); },
     [](F1 f) { return f.box.cy; }, false},
    {"box_width", kBox, [](FS a) { return columnOf<double>(a, [](F1 f) { return f.box.width; }); },
     [](F1 f) { return f.box.width; }, false},
    {"box_height", kBox,
     [](FS a) { return columnOf<double>(a, [](F1 f) { return f.box.height; }); },
     [](F1 f) { return f.box.height; }, false},
    {"box_angle", kBox, [](FS a) { return columnOf<double>(a, [](F1 f) { return f.box.angle; }); },
     [](F1 f) { return f.box.angle; }, false},
    {"contour_length", kContour,
     [](FS a) { return columnOf<double>(a, [](F1 f) { return f.contourLength; }); },
     [](F1 f) { return f.contourLength; }, false},
    {"circularity_4pi", kContour,
     [](FS a) { return columnOf<double>(a, [](F1 f) { return f.circularity4pi; }); },
     [](F1 f) { return f.circularity4pi; }, false},
    {"gray_sum", kGray, [](FS a) { return columnOf<double>(a, [](F1 f) { return f.graySum; }); },
     [](F1 f) { return f.graySum; }, false},
    {"gray_mean", kGray, [](FS a) { return columnOf<double>(a, [](F1 f) { return f.grayMean; }); },
     [](F1 f) { return f.grayMean; }, false},
    {"gray_std", kGray, [](FS a) { return columnOf<double>(a, [](F1 f) { return f.grayStd; }); },
     [](F1 f) { return f.grayStd; }, false},
    {"strength", kStrength,
     [](FS a) { return columnOf<double>(a, [](F1 f) { return f.strength; }); },
     [](F1 f) { return f.strength; }, false},
};

// The columns a table asks for: names=None gives every shape column, and
// the gray ones when a gray image is given; otherwise the named ones in
// the order given.  Unknown names and gray columns without a gray image
// are refused.
std::vector<const Column *> chooseColumns(const py::object &names, bool withGray)
{
    std::vector<const Column *> chosen;
    // names=None: every row of kColumns in table order, skipping the gray groups unless withGray.
    if (names.is_none()) {
        for (const Column &c : kColumns)
            if (withGray || !(c.group & kNeedsGray))
                chosen.push_back(&c);
        return chosen;
    }
    // A str is itself iterable, so without this check names='area' would be read as the features
    // 'a', 'r', 'e', 'a'.
    if (py::isinstance<py::str>(names))
        throw py::type_error("names is a list of feature names, such as ['area', 'centroid_x']");
    // Any iterable is accepted and each item is turned into text with str(); a repeated name is
    // chosen twice but appears once in the result, since dict keys are unique.
    for (const py::handle item : names) {
        const std::string name = py::str(item);
        const Column *found = nullptr;
        for (const Column &c : kColumns)
            if (name == c.name)
                found = &c;
        // The error lists every known name, joined with ", ", so the user sees what can be asked
        // for.
        if (!found) {
            std::string known;
            for (const Column &c : kColumns)
                known += std::string(known.empty() ? "" : ", ") + c.name;
            throw py::value_error("unknown feature '" + name + "'; the features are " + known);
        }
        // Gray columns are refused here, before any measuring, rather than coming back as zeros.
        if ((found->group & kNeedsGray) && !withGray)
            throw py::value_error("the feature '" + name + "' needs a gray image (gray=...)");
        chosen.push_back(found);
    }
    // An empty list gives no columns and no groups, so measure does nothing and the result is an
    // empty dict.
    return chosen;
}

// The union of the columns' group bits: three kRect columns still give one kRect bit, so each
// group is measured once per blob however many of its columns are asked for.
uint32_t groupsOf(const std::vector<const Column *> &columns)
{
    uint32_t groups = 0;
    for (const Column *c : columns)
        groups |= c->group;
    return groups;
}

// One blob's result: each value passes through a double, which holds every int32 and uint32
// exactly, and integer columns become Python ints again.
py::dict featureDict(const Features &f, const std::vector<const Column *> &columns)
{
    py::dict d;
    for (const Column *c : columns) {
        const double v = c->one(f);
        d[c->name] =
            c->integer ? py::object(py::int_(static_cast<int64_t>(v))) : py::object(py::float_(v));
    }
    return d;
}

// Runs with the GIL held, after the measuring; the dict keeps the columns in the order chosen.
py::dict featureColumns(const std::vector<Features> &all,
                        const std::vector<const Column *> &columns)
{
    py::dict d;
    for (const Column *c : columns)
        d[c->name] = c->make(all);
    return d;
}

// A list from what a labelling call answered: null means no blob (or, for
// the calls that cannot say otherwise, no memory): an empty list.
BlobList makeList(QxSequence *seq)
{
    // A null sequence still makes a live, empty list rather than None, since ListHandle reads no
    // values from null.
    return BlobList(std::make_shared<ListHandle>(seq));
}

// The path all three labelling calls share: it checks that the argument is a binary image (a 0/1
// array or a binary qx.Image), then runs call without the GIL, so call must not touch Python
// objects.
template <class Call> BlobList labelWith(const py::object &binary, const char *what, Call call)
{
    const Image image = imageArg(binary, true);
    requireType(image, QIT_BIN, what);
    // keep holds its own reference to the pixels for the whole released-GIL call.
    ImagePtr keep = image.handle();
    QxSequence *seq = nullptr;
    {
        py::gil_scoped_release nogil;
        seq = call(keep->image);
    }
    return makeList(seq);
}

// An int32 array of shape (count, 2), one row per point, copied byte for byte from the SDK's
// points, so a point must be exactly two int32 values; the array owns its data and outlives the
// blob. With count 0 it is an empty (0, 2) array and nothing is copied.
py::array_t<int32_t> pointArray(const __qx_point_ *pts, int32_t count)
{
    py::array_t<int32_t> out({static_cast<py::ssize_t>(count), py::ssize_t{2}});
    if (count > 0)
        std::memcpy(out.mutable_data(), pts, static_cast<size_t>(count) * sizeof *pts);
    return out;
}

py::tuple boxTuple(const __qx_box2d_ &b)
{
    // The same order as the bound_box docstring: centre, sides, then angle.
    return py::make_tuple(b.cx, b.cy, b.width, b.height, b.angle);
}

} // namespace

void registerBlobs(py::module_ &m)
{
    // The blob kind constants, exported as the SDK defines them, so Python can compare encoder
    // against them.
    m.attr("BLOB_NONE") = BLOB_NONE;
    m.attr("BLOB_RAW") = BLOB_RAW;
    m.attr("BLOB_CONTOUR") = BLOB_CONTOUR;
    m.attr("BLOB_CLUSTER") = BLOB_CLUSTER;

    // No constructor is bound, so Python gets blobs only from a BlobList.
    py::class_<Blob>(m, "Blob", R"doc(One blob of a BlobList: a connected group of set pixels.

Coordinates are image columns (x) and rows (y).  The blob stays usable as
long as this object lives, also after its list is closed.)doc")
        .def_property_readonly(
            "encoder", [](const Blob &b) { return qxbGetEncoder(b.get()); },
            "The blob kind: qx.BLOB_RAW, qx.BLOB_CONTOUR or qx.BLOB_CLUSTER.")
        .def_property(
            "tag", [](const Blob &b) { return qxbGetTag(b.get()); },
            [](Blob &b, int32_t tag) { qxbSetTag(b.mutableBlob(), tag); })
        .def_property_readonly(
            "area", [](const Blob &b) { return qxbGetArea(b.get()); },
            "Pixel count (raw blobs); the outline's polygon area, truncated (contour blobs); "
            "the point count (cluster blobs).")
        .def_property_readonly(
            "centroid",
            [](const Blob &b) {
                const __qx_point_f_ c = qxbGetCentroid(b.get());
                return py::make_tuple(c.x, c.y);
            },
            "(x, y): the pixels' mean position m10/m00, m01/m00 for raw blobs; the centre of "
            "the minimum-area box for contour and cluster blobs.")
        .def_property_readonly(
            "offset",
            [](const Blob &b) {
                const __qx_point_ p = qxbGetOffset(b.get());
                return py::make_tuple(p.x, p.y);
            },
            "Top-left pixel (x, y) of the blob's box.")
        .def_property_readonly(
            "width", [](const Blob &b) { return qxbGetWidth(b.get()); },
            "Columns of the blob's box.")
        .def_property_readonly(
            "height", [](const Blob &b) { return qxbGetHeight(b.get()); },
            "Rows of the blob's box.")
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
        .def_property_readonly(
            "perimeter", [](const Blob &b) { return qxbGetPerimeter(b.get()); },
            "The number of boundary pixels (with at least one of their 8 neighbours outside "
            "the blob), not a length; features(names=['contour_length']) gives the length.")
        .def_property_readonly(
            "circularity", [](const Blob &b) { return qxbGetCircular(b.get()); },
            "Raw blobs: minor over major axis of the ellipse of equal second moments, "
            "sqrt(l2 / l1) in [0, 1], not 4 pi A / P^2 (features(names=['circularity_4pi']) "
            "gives that); contour blobs: 4 pi A / P^2 of the outline; cluster blobs 0.")
        .def_property_readonly(
            "slope", [](const Blob &b) { return qxbGetSlope(b.get()); },
            "Angle of the minimum-area box (bound_box), in degrees.")
        .def(
            "density",
            [](const Blob &b, int32_t part) { return qxbGetDensity(b.get(), part, nullptr); },
            py::arg("part") = 0,
            "Share of the box covered: part 0 the whole box, 1 top, 2 right, 4 bottom, "
            "8 left half, 3/6/9/12 quarters.")
        .def(
            "summary",
            [](const Blob &b, const py::object &grayArg) {
                // Takes a qx.Image or a 2-d uint8 array, as the other gray arguments do; the local
                // Image keeps the pixels alive for this call, which holds the GIL.
                const Image gray = imageArg(grayArg);
                requireType(gray, QIT_GRAY, "Blob.summary");
                double mean = 0.0, deviation = 0.0;
                const double sum = qxbGetSummaryF64(b.get(), gray.get(), &mean, &deviation);
                return py::make_tuple(sum, mean, deviation);
            },
            py::arg("gray"), "(sum, mean, standard deviation) of the gray values under the blob.")
        .def(
            "strength",
            [](const Blob &b, const py::object &grayArg) {
                const Image gray = imageArg(grayArg);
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
                // type goes to the SDK unchanged.
                return qxbDistance(a.get(), b.get(), type);
            },
            py::arg("other"), py::arg("type") = 0,
            "0: between centroids, 1: between boxes, 2: between rotated boxes.")
        .def(
            "to_image",
            [](const Blob &b) {
                // adoptImage takes ownership of the new image and throws the last SDK error when
                // the conversion answers null.
                return adoptImage(qxTransformToImage(b.get(), nullptr), "qxTransformToImage");
            },
            "A binary image of the blob's box, 1 at its pixels.")
        .def_property_readonly(
            "points",
            [](const Blob &b) -> py::object {
                int32_t count = 0;
                // The points are read in place from the blob's memory and copied by pointArray; a
                // null answer gives None.
                const __qx_point_ *pts = qxbGetClusterData(b.get(), &count);
                if (!pts)
                    return py::none();
                return pointArray(pts, count);
            },
            "The (n, 2) pixel positions of a cluster blob, else None.")
        .def_property_readonly(
            "edges",
            [](const Blob &b) -> py::object {
                // Two calls: with no buffer the first answers the number of outline points, the
                // second fills a vector of that size; fewer than one point gives None, and the
                // array has as many rows as the second call reports.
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
            [](const Blob &b, const py::object &gray, const py::object &names) {
                // The single-blob form of BlobList.features: the same column choice, but measured
                // with the GIL held.
                ImagePtr keep;
                const QxImage *g = grayOf(gray, keep);
                const std::vector<const Column *> columns = chooseColumns(names, g != nullptr);
                return featureDict(measure(b.get(), g, groupsOf(columns)), columns);
            },
            py::arg("gray") = py::none(), py::kw_only(), py::arg("names") = py::none(),
            "The features of BlobList.features() for this one blob, as a dict of numbers.")
        .def("__repr__", [](const Blob &b) {
            const __qx_point_ p = qxbGetOffset(b.get());
            return "<qx.Blob area " + std::to_string(qxbGetArea(b.get())) + " at (" +
                   std::to_string(p.x) + ", " + std::to_string(p.y) + ")>";
        });

    // No constructor is bound either; lists come from label, cluster_blobs and contour_blobs.
    py::class_<BlobList>(m, "BlobList", R"doc(The blobs found in a binary image, in label order.

A sequence of qx.Blob.  close() (or a with block) releases the list at once;
blobs taken from it keep their memory.)doc")
        .def("__len__", [](const BlobList &l) { return l.handle()->blobs.size(); })
        .def("__getitem__",
             [](const BlobList &l, py::ssize_t i) {
                 // Python-style negative indices: with 5 blobs, -1 becomes 4, while -6 becomes -1,
                 // which is out of range and raises IndexError.
                 const ListPtr &h = l.handle();
                 const auto n = static_cast<py::ssize_t>(h->blobs.size());
                 if (i < 0)
                     i += n;
                 if (i < 0 || i >= n)
                     throw py::index_error("blob index out of range");
                 // The new Blob shares h, so it keeps the sequence alive after close().
                 return Blob(h, h->blobs[static_cast<size_t>(i)]);
             })
        .def("__iter__",
             [](const BlobList &l) {
                 const ListPtr &h = l.handle();
                 // Every blob is wrapped up front and the list's iterator returned, so a loop goes
                 // over the blobs taken at the start even if close() is called inside it.
                 py::list items;
                 for (QxBlob *b : h->blobs)
                     items.append(py::cast(Blob(h, b)));
                 return items.attr("__iter__")();
             })
        .def(
            "features",
            [](const BlobList &l, const py::object &gray, const py::object &names) {
                // The gray image and the columns are checked while the GIL is held, so bad
                // arguments raise before any measuring.
                ImagePtr keepGray;
                const QxImage *g = grayOf(gray, keepGray);
                const std::vector<const Column *> columns = chooseColumns(names, g != nullptr);
                const uint32_t groups = groupsOf(columns);
                // A copy, not a reference: it keeps the list alive while the GIL is released, even
                // if another thread closes this BlobList meanwhile.
                ListPtr h = l.handle();
                std::vector<Features> all;
                {
                    // Only SDK calls and C++ vectors here; the numpy columns are built once the
                    // GIL is back.
                    py::gil_scoped_release nogil;
                    all.reserve(h->blobs.size());
                    for (const QxBlob *b : h->blobs)
                        all.push_back(measure(b, g, groups));
                }
                return featureColumns(all, columns);
            },
            py::arg("gray") = py::none(), py::kw_only(), py::arg("names") = py::none(),
            R"doc(The features of every blob as a dict of numpy columns, measured without
the GIL.

names=None measures every shape feature (qx.FEATURES, then
qx.COMMON_FEATURES) and, with a gray image (a qx.Image or a 2-d uint8
array), the gray ones (qx.GRAY_FEATURES); names=[...] measures only the
features named, in that order, so names=['area', 'centroid_x',
'centroid_y', 'left', 'top', 'width', 'height'] costs about what OpenCV's
connectedComponentsWithStats does.

The SDK's definitions, where they differ from the names users know:
  area             raw blobs: pixel count; contour blobs: the outline's polygon
                   area, truncated; cluster blobs: point count
  centroid_x, _y   raw blobs: the pixels' mean position (m10/m00, m01/m00);
                   contour and cluster blobs: the centre of the minimum-area
                   box, not the mean
  perimeter        the number of boundary pixels: blob pixels with at least one
                   of their 8 neighbours outside the blob (not a length)
  circularity      raw blobs: the minor over the major axis of the ellipse of
                   equal second moments, sqrt(l2 / l1) in [0, 1] (NaN for one
                   pixel); contour blobs: 4 pi A / P^2 of the outline; clusters 0
  contour_length   P: the length of the outer 8-connected outline through the
                   pixel centres, steps of 1 and sqrt(2) (cv2.arcLength of the
                   contour cv2.findContours gives)
  circularity_4pi  4 pi A / P^2 with A the outline's polygon area
                   (cv2.contourArea) and P the contour_length: 1 for a circle
  left, top, width, height; rect_right, rect_bottom = left + width, top + height
  box_*, slope     the minimum-area rotated box (centre, sides, angle)
  density          area / (width * height)
  gray_sum, gray_mean, gray_std  of the gray values under the blob
  strength         gray_mean minus the mean over the rest of the blob's box)doc")
        .def_property_readonly("closed", &BlobList::closed,
                               "True once close() has released the list.")
        .def("close", &BlobList::close, "Releases the list; blobs taken from it stay usable.")
        .def(
            "__enter__", [](BlobList &self) -> BlobList & { return self; },
            py::return_value_policy::reference)
        .def("__exit__", [](BlobList &self, py::args) { self.close(); })
        .def("__repr__", [](const BlobList &l) {
            // closed() is checked first, since handle() would raise on a closed list.
            return l.closed()
                       ? std::string("<qx.BlobList closed>")
                       : "<qx.BlobList of " + std::to_string(l.handle()->blobs.size()) + " blobs>";
        });

    // eight_connected becomes 1 or 0 for the SDK call, and min_area is passed as it is.
    m.def(
        "label",
        [](const py::object &binary, bool eight, uint32_t minArea) {
            // The lambda captures by reference; labelWith calls it before returning, so eight and
            // minArea are still alive.
            return labelWith(binary, "label", [&](const QxImage *img) {
                return qxTransToRawList(img, eight ? 1 : 0, minArea);
            });
        },
        py::arg("binary"), py::arg("eight_connected") = true, py::arg("min_area") = 0,
        R"doc(Raw blobs of a binary image, one per connected component of at least
min_area pixels, in raster order of their first pixel.

binary: a binary qx.Image or a 2-d uint8 numpy array holding only 0 and 1
(a 0/255 mask is refused with a ValueError; pass (a > 0).astype(numpy.uint8)).)doc");
    m.def(
        "cluster_blobs",
        [](const py::object &binary, bool eight, int32_t level) {
            return labelWith(binary, "cluster_blobs", [&](const QxImage *img) {
                // level goes to the SDK unchanged.
                return qxTransToClusterList(img, eight ? 1 : 0, level);
            });
        },
        py::arg("binary"), py::arg("eight_connected") = true, py::arg("level") = 0,
        "Cluster blobs (point lists) of the components of at least 2 pixels of a binary "
        "image or 0/1 array; their centroid is the centre of their minimum-area box.");
    m.def(
        "contour_blobs",
        [](const py::object &binary, int32_t method, int32_t flags, int32_t mode) {
            return labelWith(binary, "contour_blobs", [&](const QxImage *img) {
                // method, flags and mode go to the SDK unchanged.
                return qxTransToContourList(img, method, flags, mode);
            });
        },
        py::arg("binary"), py::arg("method") = 0, py::arg("flags") = 0, py::arg("mode") = 7,
        "Contour blobs of a binary image or 0/1 array, one per traced outline (flags 0x10000 "
        "also traces holes); their area is the outline's polygon area and their centroid "
        "the centre of its minimum-area box.");
}

} // namespace qxpy
