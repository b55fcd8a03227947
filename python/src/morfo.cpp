// morfo.cpp - thresholds, morphology and region clean-up for Python: qx.threshold
// (levels, comparisons, Otsu and triangle), qx.adaptive_threshold, qx.Element
// and qx.element, qx.erode / dilate / open / close / morphology, qx.fill_holes,
// qx.remove_small, qx.keep_largest, qx.thin, qx.distance_transform and
// qx.split_touching.
#include "binding.h"

#include <qx/morfo.h>

#include <cmath>
#include <cstring>
#include <map>

namespace qxpy {

namespace {

// Sole owner of one QxElement, which is released through qmfDestroyElement when the handle dies;
// copying is deleted so the element is never destroyed twice, and sharing goes through shared_ptr
// instead.
struct ElementHandle {
    QxElement *element = nullptr;
    explicit ElementHandle(QxElement *e) : element(e) {}
    ~ElementHandle() { qmfDestroyElement(element); }
    ElementHandle(const ElementHandle &) = delete;
    ElementHandle &operator=(const ElementHandle &) = delete;
};

// qx.Element: a structuring element.
class Element {
public:
    // Copies of an Element share one handle, so Python copies see the same SDK element; get()
    // dereferences the handle, and every Element built in this file holds a non-null one.
    explicit Element(std::shared_ptr<ElementHandle> h) : handle_(std::move(h)) {}
    const QxElement *get() const { return handle_->element; }
    const std::shared_ptr<ElementHandle> &handle() const { return handle_; }

private:
    std::shared_ptr<ElementHandle> handle_;
};

// A null element means the SDK call failed, so the thread's last error is raised under the call's
// name; otherwise the element is adopted into a fresh shared handle.
Element adoptElement(QxElement *e, const char *call)
{
    if (!e)
        throwLastError(call);
    return Element(std::make_shared<ElementHandle>(e));
}

// Maps a Python string to an SDK constant. An unknown name raises ValueError listing the keys in
// std::map order. For example, pick(kShapes, "box", "element shape") gives "unknown element shape
// 'box' (one of 'cross', 'ellipse', 'rect')".
int32_t pick(const std::map<std::string, int32_t> &names, const std::string &name, const char *what)
{
    auto it = names.find(name);
    if (it != names.end())
        return it->second;
    std::string known;
    for (const auto &[k, v] : names)
        known += (known.empty() ? "" : ", ") + ("'" + k + "'");
    throw py::value_error(std::string("unknown ") + what + " '" + name + "' (one of " + known +
                          ")");
}

// The accepted strings for threshold's compare= argument; adaptive_threshold builds its own
// smaller table with only above and below.
const std::map<std::string, int32_t> kCompare = {{"above", QMF_ABOVE},
                                                 {"at_or_above", QMF_AT_OR_ABOVE},
                                                 {"below", QMF_BELOW},
                                                 {"at_or_below", QMF_AT_OR_BELOW},
                                                 {"between", QMF_BETWEEN}};
const std::map<std::string, int32_t> kShapes = {
    {"rect", QMF_RECT}, {"cross", QMF_CROSS}, {"ellipse", QMF_ELLIPSE}};
const std::map<std::string, int32_t> kOps = {{"erode", QMF_ERODE},       {"dilate", QMF_DILATE},
                                             {"open", QMF_OPEN},         {"close", QMF_CLOSE},
                                             {"gradient", QMF_GRADIENT}, {"tophat", QMF_TOPHAT},
                                             {"blackhat", QMF_BLACKHAT}};
// Methods that compute a level from the image instead of taking it from the caller.
const std::map<std::string, int32_t> kLevels = {{"otsu", QMF_LEVEL_OTSU},
                                                {"triangle", QMF_LEVEL_TRIANGLE}};

// Runs an image-making SDK call without the GIL; the last error becomes
// qx.Error when it fails.
template <typename Call> Image run(const char *name, Call call)
{
    // The output and the error code are both read while the GIL is released, right after the call,
    // so no other SDK call on this thread can overwrite the code first.
    QxImage *out = nullptr;
    int32_t code = QX_ERR_NONE;
    {
        py::gil_scoped_release nogil;
        out = call();
        code = qxGetLastError();
    }
    // A null result with no recorded error still raises, as QX_ERR_FAILED, so a failure is never
    // reported as success.
    if (!out)
        throw SdkError{code == QX_ERR_NONE ? QX_ERR_FAILED : code, name};
    return Image(std::make_shared<ImageHandle>(out, py::object(), true));
}

// A gray image argument: a qx.Image of any ordinary type (colour is cast to
// gray), a 16-bit gray one as it is, or a numpy array (uint16 arrays are
// 16-bit gray).  keep holds a converted copy.
const QxImage *grayOf(const Image &image, ImagePtr &keep, QxImage **converted, const char *what)
{
    // Holding the handle keeps the image alive while the raw pointer below is in use, including
    // during the GIL-free conversion.
    keep = image.handle();
    const QxImage *img = keep->image;
    // Gray and 16-bit gray images are used in place, with no copy, and *converted stays untouched.
    if (img->imageType == QIT_GRAY || img->imageType == QIT_GRAY16)
        return img;
    if (img->imageType != QIT_RGB && img->imageType != QIT_RGBA)
        throw py::type_error(std::string(what) + " needs a gray, RGB or RGBA image, got a " +
                             typeName(img->imageType) + " image");
    QxImage *gray = nullptr;
    {
        py::gil_scoped_release nogil;
        // The cast works on a duplicate, so the caller's image keeps its colour type; if the cast
        // fails, the duplicate is destroyed and the failure is handled like a failed duplicate.
        gray = qxiDuplicate(img, nullptr);
        if (gray && !qxiCast(gray, QIT_GRAY)) {
            qxDestroyImage(gray);
            gray = nullptr;
        }
    }
    // The error is raised only after the GIL is held again, when the nogil scope has closed.
    if (!gray)
        throwLastError(what);
    *converted = gray;
    // Ownership of the copy passes to the caller through *converted, which is a Converted in every
    // caller here.
    return gray;
}

// Destroys the converted gray copy when the caller's scope ends, on return as well as on an
// exception.
struct Converted {
    QxImage *image = nullptr;
    ~Converted() { qxDestroyImage(image); }
};

int32_t thresholdLevel(const py::object &obj, const std::string &method)
{
    // The method name is checked before any image work, so a bad name fails without converting the
    // image.
    const int32_t m = pick(kLevels, method, "method");
    const Image image = imageArg(obj);
    ImagePtr keep;
    Converted conv;
    const QxImage *gray = grayOf(image, keep, &conv.image, "threshold_level");
    int32_t level = -1;
    {
        py::gil_scoped_release nogil;
        level = qmfThresholdLevel(gray, m);
    }
    // A negative level is the SDK's failure signal.
    if (level < 0)
        throwLastError("qmfThresholdLevel");
    return level;
}

Image threshold(const py::object &obj, const py::object &level, const py::object &method,
                const py::object &compare, const py::object &level2)
{
    // Exactly one of level and method must be given; both or neither raise TypeError.
    if (level.is_none() == method.is_none())
        throw py::type_error("threshold takes a level or a method ('otsu' or 'triangle'), "
                             "one of the two");
    double value = 0;
    // A computed level belongs to the dark class: the bright one is above it.
    std::string how = method.is_none() ? "at_or_above" : "above";
    if (!compare.is_none())
        how = compare.cast<std::string>();
    const int32_t cmp = pick(kCompare, how, "comparison");
    if (method.is_none())
        value = level.cast<double>();
    else
        value = thresholdLevel(obj, method.cast<std::string>());
    // Only a caller's level can be NaN, since computed levels are integers.
    if (std::isnan(value))
        throw py::value_error("the threshold level is NaN");
    if (cmp == QMF_BETWEEN && level2.is_none())
        throw py::type_error("compare='between' needs level2, the upper end of the range");
    // When level2 is absent it is passed as 0.0; it is required only for "between".
    const double upper = level2.is_none() ? 0.0 : level2.cast<double>();
    // On the method path, thresholdLevel has already converted the image on its own; here the
    // image is converted again for the threshold call.
    const Image image = imageArg(obj);
    ImagePtr keep;
    Converted conv;
    const QxImage *gray = grayOf(image, keep, &conv.image, "threshold");
    // The lambda captures gray by reference; keep and conv outlive the run call, so the pointer
    // stays valid until the result is wrapped.
    return run("qmfThreshold", [&] { return qmfThreshold(gray, nullptr, cmp, value, upper); });
}

Image adaptiveThreshold(const py::object &obj, int32_t block, double offset,
                        const std::string &method, const std::string &compare)
{
    // Both tables are built on each call and accept fewer names than kCompare. block and offset go
    // to the SDK unchecked.
    const int32_t m =
        pick({{"mean", QMF_ADAPTIVE_MEAN}, {"gaussian", QMF_ADAPTIVE_GAUSSIAN}}, method, "method");
    const int32_t cmp = pick({{"above", QMF_ABOVE}, {"below", QMF_BELOW}}, compare, "comparison");
    const Image image = imageArg(obj);
    ImagePtr keep;
    Converted conv;
    const QxImage *gray = grayOf(image, keep, &conv.image, "adaptive_threshold");
    return run("qmfAdaptiveThreshold",
               [&] { return qmfAdaptiveThreshold(gray, nullptr, m, block, offset, cmp); });
}

Element makeElement(const std::string &shape, int32_t width, int32_t height,
                    const py::object &anchor)
{
    const int32_t s = pick(kShapes, shape, "element shape");
    // -1, -1 is passed when no anchor is given, which the docstring describes as the centre (width
    // // 2, height // 2).
    int32_t ax = -1, ay = -1;
    if (!anchor.is_none()) {
        auto t = anchor.cast<std::pair<int32_t, int32_t>>();
        ax = t.first;
        ay = t.second;
    }
    return adoptElement(qmfCreateElementEx(s, width, height, ax, ay), "qmfCreateElementEx");
}

Element elementFromArray(const py::object &array, const py::object &anchor)
{
    if (!py::isinstance<py::array>(array))
        throw py::type_error("an element is a qx.Element, None or a 2-d numpy array");
    // Any 2-d array is accepted; a non-array raises TypeError before this point.
    auto a = py::array::ensure(array);
    if (a.ndim() != 2)
        throw py::value_error("an element array has two dimensions (rows, columns)");
    // astype(bool) then astype(uint8) turns every non-zero cell into 1, so [[0, 5], [-2, 0]]
    // becomes [[0, 1], [1, 0]]. c_style makes the rows contiguous, w bytes apart.
    const auto cells = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(
        a.attr("astype")("bool").attr("astype")("uint8"));
    const int64_t h = cells.shape(0), w = cells.shape(1);
    // The 1..32767 range keeps both sizes inside the int32 casts below.
    if (w < 1 || h < 1 || w > 32767 || h > 32767)
        throw py::value_error("an element array has 1 to 32767 rows and columns");
    // The cells are copied into a vector, so the image below borrows memory this function owns
    // rather than numpy's buffer.
    std::vector<uint8_t> bytes(cells.data(), cells.data() + w * h);
    QxImage *img =
        qxCreateImageEx(QIT_BIN, static_cast<int32_t>(w), static_cast<int32_t>(h), 1, nullptr, 0);
    if (!img)
        throwLastError("qxCreateImageEx");
    // The new image's data is pointed at the vector with a pitch of w bytes, matching the packed
    // rows of the C-ordered array.
    img->data.ptr = bytes.data();
    img->pitch = static_cast<int32_t>(w);
    img->size = w * h;
    int32_t ax = -1, ay = -1;
    if (!anchor.is_none()) {
        auto t = anchor.cast<std::pair<int32_t, int32_t>>();
        ax = t.first;
        ay = t.second;
    }
    QxElement *e = qmfCreateElementFromImage(img, ax, ay);
    // The error code is read immediately after the call, before qxDestroyImage can run.
    const int32_t code = qxGetLastError();
    // The borrowed pointer is cleared before the image is destroyed, so the image no longer refers
    // to the vector's storage.
    img->data.ptr = nullptr;
    qxDestroyImage(img);
    if (!e)
        throw SdkError{code, "qmfCreateElementFromImage"};
    return Element(std::make_shared<ElementHandle>(e));
}

// The element argument: a qx.Element, None (3 x 3 rectangle) or an array.
std::shared_ptr<ElementHandle> elementArg(const py::object &obj)
{
    // None becomes a null element, which morphology passes to the SDK as the default 3 x 3
    // rectangle described in the docstring.
    if (obj.is_none())
        return nullptr;
    if (py::isinstance<Element>(obj))
        return obj.cast<const Element &>().handle();
    // Arrays given here always get the default anchor; a custom anchor needs qx.element(array,
    // anchor=...).
    return elementFromArray(obj, py::none()).handle();
}

// Images for morphology: binary, gray or 16-bit gray qx.Images as they are;
// a 2-d numpy array is taken as gray (its values kept, 0/1 as well as
// 0/255), a uint16 one as 16-bit gray.
Image morphology(const py::object &obj, const py::object &element, const std::string &op)
{
    // The operation name is checked first, so a bad name fails before the image or element is
    // converted.
    const int32_t code = pick(kOps, op, "operation");
    const Image image = imageArg(obj);
    const auto e = elementArg(element);
    ImagePtr keep = image.handle();
    const int32_t type = keep->image->imageType;
    // Unlike the threshold functions, colour images are rejected here rather than cast to gray.
    if (type != QIT_BIN && type != QIT_GRAY && type != QIT_GRAY16)
        throw py::type_error(std::string("morphology works on binary and gray images, got a ") +
                             typeName(type) + " image");
    const QxElement *raw = e ? e->element : nullptr;
    // e, a shared_ptr in this frame, keeps the element alive while the GIL-free call uses raw.
    return run("qmfMorphology", [&] { return qmfMorphology(keep->image, nullptr, raw, code); });
}

// A binary image argument (numpy arrays must hold only 0 and 1).
ImagePtr binaryArg(const py::object &obj, const char *what)
{
    // The returned handle keeps the image alive after the local Image goes out of scope.
    const Image image = imageArg(obj, true);
    ImagePtr keep = image.handle();
    if (keep->image->imageType != QIT_BIN)
        throw py::type_error(std::string(what) + " needs a binary image, got a " +
                             typeName(keep->image->imageType) + " image (threshold it first)");
    return keep;
}

py::array_t<float> distanceTransform(const py::object &obj)
{
    ImagePtr keep = binaryArg(obj, "distance_transform");
    QxMatrix *m = nullptr;
    int32_t code = QX_ERR_NONE;
    {
        py::gil_scoped_release nogil;
        m = qmfDistanceTransform(keep->image, nullptr);
        code = qxGetLastError();
    }
    // As in run, a null matrix with no recorded error is reported as QX_ERR_FAILED.
    if (!m)
        throw SdkError{code == QX_ERR_NONE ? QX_ERR_FAILED : code, "qmfDistanceTransform"};
    py::array_t<float> out({m->height, m->width});
    // The matrix rows are pitch apart while the numpy rows are packed, so each row copies exactly
    // width floats.
    for (int32_t y = 0; y < m->height; ++y)
        std::memcpy(out.mutable_data(y, 0), m->data.ptr + static_cast<int64_t>(y) * m->pitch,
                    static_cast<size_t>(m->width) * sizeof(float));
    // The matrix is freed after the copy; the returned array owns its own memory.
    qxDestroyMatrix(m);
    return out;
}

} // namespace

void registerMorfo(py::module_ &m)
{
    // Each property reads the shared QxElement directly, so every Element copy reports the same
    // values.
    py::class_<Element>(m, "Element", R"doc(A structuring element for morphology.

Make one with qx.element("rect" | "ellipse" | "cross", width, height) or from
a 2-d numpy array (non-zero cells take part) with qx.element(array).)doc")
        .def_property_readonly("width", [](const Element &e) { return e.get()->width; })
        .def_property_readonly("height", [](const Element &e) { return e.get()->height; })
        .def_property_readonly(
            "anchor",
            [](const Element &e) { return py::make_tuple(e.get()->anchorX, e.get()->anchorY); })
        .def_property_readonly("count", [](const Element &e) { return e.get()->count; })
        .def(
            "to_array",
            [](const Element &e) {
                const QxElement *r = e.get();
                py::array_t<uint8_t> out({r->height, r->width});
                // width × height bytes are copied from cells into a contiguous (height, width)
                // array, so cells are read as packed rows.
                std::memcpy(out.mutable_data(), r->cells,
                            static_cast<size_t>(r->width) * r->height);
                return out;
            },
            "The cells as a (height, width) uint8 array of 0 and 1.");

    m.def("element", &makeElement, py::arg("shape"), py::arg("width"), py::arg("height"),
          py::arg("anchor") = py::none(),
          R"doc(A "rect", "ellipse" or "cross" element of width x height cells, anchored at
(width // 2, height // 2) or at anchor=(x, y); the cells are those of
OpenCV's getStructuringElement.)doc");
    // pybind11 tries overloads in order: element("rect", 5, 5) matches the first, and
    // element(array) falls through to this one when the first cannot bind.
    m.def("element", &elementFromArray, py::arg("array"), py::arg("anchor") = py::none(),
          "An element of the non-zero cells of a 2-d array, anchored at its centre or anchor.");

    py::delattr(m, "threshold");
    // py::kw_only() makes method, compare and level2 keyword-only; only image and level can be
    // positional.
    m.def("threshold", &threshold, py::arg("image"), py::arg("level") = py::none(), py::kw_only(),
          py::arg("method") = py::none(), py::arg("compare") = py::none(),
          py::arg("level2") = py::none(),
          R"doc(A binary image of a gray image (colour images are cast to gray, numpy
arrays accepted).

threshold(image, level) sets the pixels at or above level, as before;
compare= picks another comparison: "above" (> level), "at_or_above",
"below" (< level), "at_or_below", or "between" (level <= v <= level2).
threshold(image, method="otsu" | "triangle") computes the level, which
belongs to the dark class, and sets the pixels above it.  16-bit gray
images (uint16 arrays) are compared on their 0..65535 levels.)doc");
    m.def("threshold_level", &thresholdLevel, py::arg("image"), py::arg("method") = "otsu",
          "The Otsu or triangle level of a gray image (0..255, or 0..65535 for a 16-bit one); "
          "the level belongs to the dark class.");
    m.def("adaptive_threshold", &adaptiveThreshold, py::arg("image"), py::arg("block_size"),
          py::arg("offset") = 0.0, py::kw_only(), py::arg("method") = "mean",
          py::arg("compare") = "above",
          R"doc(A binary image: 1 where a pixel is above the mean of the block_size x
block_size block around it less offset (compare="below": at or below it).
method "mean" or "gaussian"; the border repeats; equal to OpenCV's
adaptiveThreshold with THRESH_BINARY (THRESH_BINARY_INV).  16-bit gray
images (uint16 arrays) are taken too, with means on their own levels.)doc");

    const char *morphDoc = "Morphology of a binary, gray or 16-bit gray image (a 2-d numpy "
                           "array is taken as gray, a uint16 one as 16-bit gray: the result is "
                           "16-bit too) with an element (qx.Element, a 2-d array, or None for the "
                           "3 x 3 rectangle); equal to OpenCV's with the default border.";
    m.def("morphology", &morphology, py::arg("image"), py::arg("element") = py::none(),
          py::arg("op") = "open",
          "op: 'erode', 'dilate', 'open', 'close', 'gradient', 'tophat' or 'blackhat'.");
    // Each alias captures its operation name by value, so the lambda keeps its own string after
    // the loop ends.
    for (const char *op : {"erode", "dilate", "open", "close"}) {
        const std::string name = op;
        m.def(
            op,
            [name](const py::object &image, const py::object &element) {
                return morphology(image, element, name);
            },
            py::arg("image"), py::arg("element") = py::none(), morphDoc);
    }

    // connectivity goes to the SDK as given; 8 is the default for this function and for the two
    // region functions below.
    m.def(
        "fill_holes",
        [](const py::object &image, int32_t connectivity) {
            ImagePtr keep = binaryArg(image, "fill_holes");
            return run("qmfFillHoles",
                       [&] { return qmfFillHoles(keep->image, nullptr, connectivity); });
        },
        py::arg("image"), py::arg("connectivity") = 8,
        "Sets the background regions of a binary image that do not reach its border.");
    // min_area is taken as int64, so areas beyond the int32 range reach the SDK.
    m.def(
        "remove_small",
        [](const py::object &image, int64_t minArea, int32_t connectivity) {
            ImagePtr keep = binaryArg(image, "remove_small");
            return run("qmfRemoveSmall",
                       [&] { return qmfRemoveSmall(keep->image, nullptr, minArea, connectivity); });
        },
        py::arg("image"), py::arg("min_area"), py::arg("connectivity") = 8,
        "Clears the objects of fewer than min_area pixels.");
    // count defaults to 1, so keep_largest(image) keeps only the biggest object.
    m.def(
        "keep_largest",
        [](const py::object &image, int32_t count, int32_t connectivity) {
            ImagePtr keep = binaryArg(image, "keep_largest");
            return run("qmfKeepLargest",
                       [&] { return qmfKeepLargest(keep->image, nullptr, count, connectivity); });
        },
        py::arg("image"), py::arg("count") = 1, py::arg("connectivity") = 8,
        "Keeps the count largest objects.");
    m.def(
        "thin",
        [](const py::object &image) {
            ImagePtr keep = binaryArg(image, "thin");
            return run("qmfThin", [&] { return qmfThin(keep->image, nullptr); });
        },
        py::arg("image"), "Zhang-Suen thinning (OpenCV contrib's thinning).");
    m.def("distance_transform", &distanceTransform, py::arg("image"),
          "Exact Euclidean distance of each set pixel to the nearest 0, as a float32 array.");
    // min_radius goes to the SDK unchecked; like the other binary functions, the input must
    // already be a binary image.
    m.def(
        "split_touching",
        [](const py::object &image, double minRadius) {
            ImagePtr keep = binaryArg(image, "split_touching");
            return run("qmfSplitTouching",
                       [&] { return qmfSplitTouching(keep->image, nullptr, minRadius); });
        },
        py::arg("image"), py::arg("min_radius"),
        R"doc(Splits touching round objects by 0-lines: a heuristic marker watershed on
the distance transform, seeded at its peaks; min_radius is about the
smallest object radius.)doc");
}

} // namespace qxpy
