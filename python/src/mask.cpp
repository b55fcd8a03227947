// mask.cpp - qx.Mask and thresholds: masks derived from images, turned back
// into binary images, Otsu's level.
#include "binding.h"

namespace qxpy {

// Destroys the SDK mask. This runs when the last owner of the handle lets go, so a MaskPtr copied
// into a keep variable holds the mask alive after the Python Mask object is gone.
MaskHandle::~MaskHandle()
{
    qxDestroyMask(mask);
}

// An empty handle_ means close() has run. Raising ValueError here stops callers that go through
// handle() from reaching a released mask.
const MaskPtr &Mask::handle() const
{
    if (!handle_)
        throw py::value_error("operation on a closed qx.Mask");
    return handle_;
}

// Turns an optional mask argument into the SDK mask, viewed as a QxMatrix. None answers nullptr,
// and anything but a qx.Mask raises TypeError. keep receives a share of the handle, so the
// returned pointer stays valid for as long as the caller holds keep.
const QxMatrix *maskMatrix(const py::object &mask, MaskPtr &keep)
{
    if (mask.is_none())
        return nullptr;
    if (!py::isinstance<Mask>(mask))
        throw py::type_error("mask must be a qx.Mask or None");
    // handle() raises on a closed Mask before any pointer is taken.
    keep = mask.cast<const Mask &>().handle();
    return reinterpret_cast<const QxMatrix *>(keep->mask);
}

namespace {

// Takes ownership of a freshly made SDK mask. A null result means the call failed, and
// throwLastError raises with the call's name for the message. Otherwise the MaskHandle destroys
// the mask when the last Mask sharing it goes.
Mask adoptMask(QxMask *mask, const std::string &call)
{
    if (!mask)
        throwLastError(call);
    return Mask(std::make_shared<MaskHandle>(mask));
}

// Backs qx.derive_mask. It checks the image type, then derives the mask with the GIL released; the
// handle held in keep keeps the image alive while other Python threads run.
Mask deriveMask(const py::object &imageObj, uint32_t key, int32_t rule)
{
    const Image image = imageArg(imageObj);
    const int32_t type = image.get()->imageType;
    if (!isOrdinary(type))
        throw py::type_error(std::string("masks are derived from binary, gray, RGB or RGBA "
                                         "images, got a ") +
                             typeName(type) + " image");
    ImagePtr keep = image.handle();
    QxMask *mask = nullptr;
    int32_t code = QX_ERR_NONE;
    {
        // The error code is read inside the same block, straight after qmkDeriveMaskEx, before any
        // other SDK call can replace it.
        py::gil_scoped_release nogil;
        mask = qmkDeriveMaskEx(keep->image, key, rule, nullptr);
        code = qxGetLastError();
    }
    // A null mask with no recorded error is reported as QX_ERR_FAILED, so the SdkError never
    // carries QX_ERR_NONE.
    if (!mask)
        throw SdkError{code == QX_ERR_NONE ? QX_ERR_FAILED : code, "qmkDeriveMaskEx"};
    return Mask(std::make_shared<MaskHandle>(mask));
}

// Backs Mask.to_image. The conversion runs without the GIL, and keep holds the mask for its
// duration; a null image raises through adoptImage.
Image maskImage(const Mask &mask)
{
    MaskPtr keep = mask.handle();
    QxImage *img = nullptr;
    {
        py::gil_scoped_release nogil;
        img = qmkDeriveImage(keep->mask);
    }
    return adoptImage(img, "qmkDeriveImage");
}

// Gray pixels at or above level as a binary image (the mask road of a
// typical inspection).  Colour images are cast to gray first.
Image threshold(const py::object &imageObj, int32_t level)
{
    const Image image = imageArg(imageObj);
    // level is later cast to uint32_t as the key, where -1 would wrap to 4294967295. The range
    // check keeps the key a gray level.
    if (level < 0 || level > 255)
        throw py::value_error("the threshold is a gray level from 0 to 255");
    const int32_t type = image.get()->imageType;
    // Binary images are refused here, although deriveMask accepts them.
    if (type != QIT_GRAY && type != QIT_RGB && type != QIT_RGBA)
        throw py::type_error(std::string("threshold needs a gray, RGB or RGBA image, got a ") +
                             typeName(type) + " image");
    // keep holds the source image for the GIL-free block below.
    ImagePtr keep = image.handle();
    QxImage *binary = nullptr;
    int32_t code = QX_ERR_NONE;
    {
        py::gil_scoped_release nogil;
        // gray owns the temporary gray copy, if there is one; src points at whichever image gets
        // thresholded.
        QxImage *gray = nullptr;
        const QxImage *src = keep->image;
        // Colour input is duplicated and the copy is cast, so the caller's image is left as it
        // was. If the cast fails, the copy is destroyed and src becomes null. That skips the
        // derivation and ends in the error below.
        if (type != QIT_GRAY) {
            gray = qxiDuplicate(src, nullptr);
            if (gray && !qxiCast(gray, QIT_GRAY)) {
                qxDestroyImage(gray);
                gray = nullptr;
            }
            src = gray;
        }
        // Rule 1 on a gray image marks the pixels at or above level. With level 128, a pixel of
        // 128 becomes 1 and a pixel of 127 becomes 0.
        QxMask *mask =
            src ? qmkDeriveMaskEx(src, static_cast<uint32_t>(level), 1, nullptr) : nullptr;
        binary = mask ? qmkDeriveImage(mask) : nullptr;
        // The code is read after the last SDK call that could fail. Then the temporary mask and
        // gray copy are destroyed whichever way it went; only binary leaves the block.
        code = qxGetLastError();
        qxDestroyMask(mask);
        qxDestroyImage(gray);
    }
    // A failure that left no error code is reported as QX_ERR_NO_MEMORY.
    if (!binary)
        throw SdkError{code == QX_ERR_NONE ? QX_ERR_NO_MEMORY : code, "threshold"};
    return Image(std::make_shared<ImageHandle>(binary, py::object(), true));
}

// Otsu's level of a gray image, answered as the first level of the bright
// class (the level to give threshold()).
int32_t otsuThreshold(const py::object &imageObj)
{
    const Image image = imageArg(imageObj);
    // Only gray images are accepted; requireType raises for any other type.
    requireType(image, QIT_GRAY, "otsu_threshold");
    ImagePtr keep = image.handle();
    const QxImage *img = keep->image;
    // The pixel count is formed in 64 bits because qxCalcOtsu takes an int32_t count. A 50000 x
    // 50000 image holds 2500000000 pixels, which is past INT32_MAX, so it is refused rather than
    // wrapped.
    const int64_t count = static_cast<int64_t>(img->width) * img->height;
    if (count > INT32_MAX)
        throw py::value_error("the image has too many pixels for Otsu's level");
    int32_t level = 0;
    {
        py::gil_scoped_release nogil;
        // Rows start pitch bytes apart, so they are copied one at a time into a packed vector.
        // Each byte is widened to the uint32_t values qxCalcOtsu reads, and bytes past width in a
        // row are left out.
        std::vector<uint32_t> values;
        values.reserve(static_cast<size_t>(count));
        for (int32_t y = 0; y < img->height; ++y) {
            const uint8_t *row = img->data.ptr + static_cast<int64_t>(y) * img->pitch;
            values.insert(values.end(), row, row + img->width);
        }
        level = qxCalcOtsu(255, values.data(), static_cast<int32_t>(count));
    }
    // qxCalcOtsu answers k, the top level of the dark class, and adding 1 fits threshold()'s
    // at-or-above rule. With k = 100 this answers 101, and threshold then keeps 101 and up, which
    // are exactly the pixels above 100.
    return level + 1;
}

} // namespace

// Registers the shape and merge-operation codes as module constants, the Mask class, and the
// derive_mask, threshold and otsu_threshold functions.
void registerMask(py::module_ &m)
{
    const std::pair<const char *, int32_t> constants[] = {{"SHAPE_EMPTY", QMK_SHAPE_EMPTY},
                                                          {"SHAPE_RECT", QMK_SHAPE_RECT},
                                                          {"SHAPE_ELLIPSE", QMK_SHAPE_ELLIPSE},
                                                          {"SHAPE_CROSS", QMK_SHAPE_CROSS},
                                                          {"OP_REMOVE", QMK_OP_REMOVE},
                                                          {"OP_TOGGLE_ON", QMK_OP_TOGGLE_ON},
                                                          {"OP_AND", QMK_OP_AND},
                                                          {"OP_OR", QMK_OP_OR},
                                                          {"OP_XOR", QMK_OP_XOR},
                                                          {"OP_COPY", QMK_OP_COPY}};
    // Each pair becomes a module attribute, so qx.OP_AND holds QMK_OP_AND.
    for (const auto &[name, code] : constants)
        m.attr(name) = code;

    py::class_<Mask>(m, "Mask", R"doc(A mask: one byte per pixel, 0 outside and 1 inside
(or gray levels for a mask derived from a gray image without rule 1).
Make one with Mask.shape(), qx.derive_mask() or Mask.from_image().)doc")
        .def_static(
            "shape",
            [](int32_t shape, int32_t width, int32_t height) {
                // A null result from qxCreateMask raises through adoptMask.
                return adoptMask(qxCreateMask(shape, width, height), "qxCreateMask");
            },
            py::arg("shape"), py::arg("width"), py::arg("height"),
            "A mask of a shape (qx.SHAPE_RECT, qx.SHAPE_ELLIPSE, ...), at least 2 x 2.")
        .def_static(
            "from_image",
            [](const py::object &imageObj) {
                // imageArg also accepts arrays. keep holds the image through the call, which,
                // unlike deriveMask, runs with the GIL held.
                ImagePtr keep = imageArg(imageObj).handle();
                return adoptMask(qmkDeriveMask(keep->image), "qmkDeriveMask");
            },
            py::arg("image"),
            "A mask holding the bytes of a binary or gray image (or 2-d uint8 array).")
        .def_property_readonly(
            "width", [](const Mask &s) { return s.get()->width; }, "Columns of the mask.")
        .def_property_readonly(
            "height", [](const Mask &s) { return s.get()->height; }, "Rows of the mask.")
        .def_property_readonly(
            "area", [](const Mask &s) { return qmkGetArea(s.get()); }, "Number of non-zero pixels.")
        .def_property_readonly("refer_pos",
                               [](const Mask &s) {
                                   // referPos is returned as a plain (x, y) tuple, a snapshot of
                                   // the two values at the time of reading.
                                   const __qx_point_ p = s.get()->referPos;
                                   return py::make_tuple(p.x, p.y);
                               })
        .def("to_image", &maskImage, "A new binary image (gray for gray levels) of the mask.")
        .def(
            "to_array",
            [](const Mask &self) {
                // Copies width bytes from each row, which start pitch bytes apart in the SDK mask,
                // into a new contiguous (height, width) array. The array shares no memory with the
                // mask.
                MaskPtr keep = self.handle();
                const QxMask *mk = keep->mask;
                py::array_t<uint8_t> out({mk->height, mk->width});
                for (int32_t y = 0; y < mk->height; ++y)
                    std::memcpy(out.mutable_data(y, 0),
                                mk->data.ptr + static_cast<int64_t>(y) * mk->pitch,
                                static_cast<size_t>(mk->width));
                return out;
            },
            "A copy of the mask's bytes as a (height, width) uint8 array.")
        .def(
            "merge",
            [](Mask &self, const Mask &other, int32_t op) {
                // Sizes are compared before qmkMerge so that a mismatch raises ValueError. The
                // result lands in self, and other is passed as a const pointer.
                const QxMask *a = self.get(), *b = other.get();
                if (a->width != b->width || a->height != b->height)
                    throw py::value_error("masks of different sizes cannot be merged");
                qmkMerge(self.handle()->mask, b, op);
            },
            py::arg("other"), py::arg("op"),
            "Applies op (qx.OP_AND, qx.OP_OR, ...) with another mask of the same size.")
        .def(
            "toggle", [](Mask &self) { qmkToggle(self.handle()->mask); },
            "Swaps inside and outside: every 0 becomes 1 and every non-zero byte 0.")
        .def_property_readonly("closed", &Mask::closed, "True once close() has released the mask.")
        .def("close", &Mask::close, "Releases the mask; later use raises ValueError.")
        .def(
            "__enter__", [](Mask &self) -> Mask & { return self; },
            py::return_value_policy::reference)
        .def("__exit__", [](Mask &self, py::args) { self.close(); });

    // rule defaults to 1, the marking rule for gray and RGBA images.
    m.def("derive_mask", &deriveMask, py::arg("image"), py::arg("key"), py::arg("rule") = 1,
          R"doc(A mask derived from an image or uint8 array (qmkDeriveMaskEx).

gray: rule 1 marks the pixels at or above key, other rules keep the levels.
RGB (bytes stored B, G, R): rule 2 keeps (R + G + B) / 3, other rules mark
the pixels whose colour 0xFF000000 | R << 16 | G << 8 | B equals key.
RGBA: rule 1 marks the pixels of non-zero alpha, other rules keep alpha.)doc");
    m.def("threshold", &threshold, py::arg("image"), py::arg("level"),
          R"doc(A binary image, 1 where the gray value is at or above level (>= level,
where OpenCV's THRESH_BINARY keeps > level).

image: a qx.Image or a uint8 array.  Colour (B, G, R stored blue first) is
first made gray as (19595 R + 38469 G + 7472 B) >> 16, the weights 0.299,
0.587, 0.114 truncated.)doc");
    // The k + 1 in the docstring is the level + 1 returned by otsuThreshold.
    m.def("otsu_threshold", &otsuThreshold, py::arg("gray"),
          R"doc(Otsu's threshold of a gray image (or 2-d uint8 array): the first gray
level of the bright class, the level to give threshold().

The level k maximising the between-class variance splits the pixels into
<= k and > k; this answers k + 1, so threshold(gray, otsu_threshold(gray))
keeps the pixels > k.  OpenCV's cv2.threshold(..., THRESH_OTSU) answers k
itself and keeps the pixels > k: the same split, its level one lower.)doc");
}

} // namespace qxpy
