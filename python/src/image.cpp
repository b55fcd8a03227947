// image.cpp - qx.Image: SDK images to and from numpy arrays, and the
// conversions between image types.
//
// Pixels are numpy uint8 arrays: (height, width) for binary and gray images,
// (height, width, 3) for RGB and (height, width, 4) for RGBA, colour bytes
// in the SDK's order, blue first (B, G, R[, A]), as OpenCV keeps them.
//
// Image.from_array(a) makes a view of a's memory without copying when a is
// C-contiguous (an image of unpadded rows that keeps a alive); copy=True
// makes an image that owns a copy of the pixels, from any layout.  Images
// are never changed in place by the binding: conversions answer new images,
// so a view's array and the arrays handed out by to_array() stay valid.
#include "binding.h"

#include <cstring>
#include <strings.h>

namespace qxpy {

// The SDK record is destroyed before the viewed array is released, so the memory a view points at
// outlives the record.
ImageHandle::~ImageHandle()
{
    qxDestroyImage(image);
    // The array a view looked at is released by Python, under the GIL.
    if (base) {
        // gil_scoped_acquire works whether or not this thread already holds the GIL, so the handle
        // can be dropped in either state.
        py::gil_scoped_acquire gil;
        base = py::object();
    }
}

// A null handle means close() ran; every use through handle() then raises ValueError.
const ImagePtr &Image::handle() const
{
    if (!handle_)
        throw py::value_error("operation on a closed qx.Image");
    return handle_;
}

// Takes ownership of an SDK image the caller just made. A null image raises the SDK's last error
// under the call's name, and the new handle has no base array and is writable.
Image adoptImage(QxImage *image, const std::string &call)
{
    if (!image)
        throwLastError(call);
    return Image(std::make_shared<ImageHandle>(image, py::object(), true));
}

// Gives the names shown in messages; typeCode also matches user strings against them.
const char *typeName(int32_t type)
{
    switch (type) {
    case QIT_BIN: return "binary";
    case QIT_GRAY: return "gray";
    case QIT_RGB: return "RGB";
    case QIT_RGBA: return "RGBA";
    case QIT_GRAY16: return "16-bit gray";
    case QIT_EXT: return "external";
    case QIT_HSV: return "HSV";
    case QIT_YUV: return "YUV";
    case QIT_YCBCR: return "YCbCr";
    default: return "unknown";
    }
}

// The types that have a numpy form and can be made by Image.new.
bool isOrdinary(int32_t type)
{
    return type == QIT_BIN || type == QIT_GRAY || type == QIT_RGB || type == QIT_RGBA ||
           type == QIT_GRAY16;
}

void requireType(const Image &image, int32_t type, const char *what)
{
    const int32_t have = image.get()->imageType;
    if (have != type)
        throw py::type_error(std::string(what) + " needs a " + typeName(type) + " image, got a " +
                             typeName(have) + " image");
}

namespace {

// Bytes per pixel for 8-bit types. 16-bit gray counts as one channel here, and callers that need
// its two bytes handle it themselves.
int32_t channelsOf(int32_t type)
{
    return type == QIT_RGB ? 3 : type == QIT_RGBA ? 4 : 1;
}

// The image type for an array's shape, or ValueError.
int32_t typeForShape(const py::array &a, bool binary)
{
    // A 2-d uint8 array is gray, or binary when asked for.
    if (a.ndim() == 2)
        return binary ? QIT_BIN : QIT_GRAY;
    if (a.ndim() != 3)
        throw py::value_error("expected a 2-d (height, width) or 3-d (height, width, "
                              "channels) array, got " +
                              std::to_string(a.ndim()) + " dimensions");
    // A (height, width, 1) array is accepted as gray or binary, the same as a 2-d one.
    const py::ssize_t channels = a.shape(2);
    if (binary && channels != 1)
        throw py::value_error("a binary image has one channel, got " + std::to_string(channels));
    switch (channels) {
    case 1: return binary ? QIT_BIN : QIT_GRAY;
    case 3: return QIT_RGB;
    case 4: return QIT_RGBA;
    default:
        throw py::value_error("expected 1 (gray), 3 (B, G, R) or 4 (B, G, R, A) channels, "
                              "got " +
                              std::to_string(channels));
    }
}

// Checks dtype and size and answers the image type of the array: uint8 as
// above, or a 2-d uint16 array as 16-bit gray.
int32_t checkArray(const py::array &a, bool binary)
{
    // uint16 is the only two-byte dtype accepted, and it always means 16-bit gray.
    const bool wide = a.dtype().kind() == 'u' && a.dtype().itemsize() == 2;
    // Rejects signed, float and wider dtypes; int8, for example, fails the kind check.
    if (a.dtype().kind() != 'u' || (a.dtype().itemsize() != 1 && !wide))
        throw py::type_error("expected uint8 pixels (or uint16 for 16-bit gray), got dtype " +
                             std::string(py::str(a.dtype())));
    if (wide && (a.ndim() != 2 || binary))
        throw py::value_error("a uint16 array is a 16-bit gray image: 2-d (height, width), "
                              "not binary");
    const int32_t type = wide ? QIT_GRAY16 : typeForShape(a, binary);
    // Shape is checked after the type, so the first two dimensions are known to exist.
    if (a.shape(0) < 1 || a.shape(1) < 1)
        throw py::value_error("an image needs at least one row and one column");
    // Width and height are stored as int32 in the SDK image.
    if (a.shape(0) > INT32_MAX || a.shape(1) > INT32_MAX)
        throw py::value_error("the array is too large for an image");
    return type;
}

// True when every byte of a 2-d uint8 array is 0 or 1.
bool holdsOnlyZeroOne(const py::array &a)
{
    // Walks by the array's own strides, so non-contiguous arrays are scanned correctly too.
    const auto *base = static_cast<const uint8_t *>(a.data());
    const py::ssize_t rows = a.shape(0), cols = a.shape(1);
    const py::ssize_t rs = a.strides(0), cs = a.strides(1);
    for (py::ssize_t y = 0; y < rows; ++y) {
        const uint8_t *row = base + y * rs;
        uint8_t any = 0;
        for (py::ssize_t x = 0; x < cols; ++x)
            any |= row[x * cs] & 0xFE;
        if (any)
            return false;
    }
    return true;
}

// ValueError unless a binary array holds only 0 and 1.
void requireZeroOne(const py::array &a)
{
    bool ok;
    {
        // The scan reads only array memory, so it runs without the GIL; the exception is raised
        // after the GIL is back.
        py::gil_scoped_release nogil;
        ok = holdsOnlyZeroOne(a);
    }
    if (!ok)
        throw py::value_error("a binary image holds only 0 and 1, but this array has other "
                              "values (a 0/255 mask?): pass (a > 0).astype(numpy.uint8), or "
                              "threshold a gray image first");
}

// Copies a's pixels, in any layout, into the rows of an owning image.
void copyPixels(const py::array &a, QxImage *img)
{
    // Bytes per destination pixel: 2 for 16-bit gray, otherwise the channel count.
    const int32_t bpp = img->imageType == QIT_GRAY16 ? 2 : channelsOf(img->imageType);
    const auto *src = static_cast<const uint8_t *>(a.data());
    const py::ssize_t rowStride = a.strides(0), pixStride = a.strides(1);
    // The bytes of one pixel: channels of a 3-d array, or the two bytes of
    // a 16-bit value, which lie next to each other.
    const py::ssize_t chanStride = a.ndim() == 3 ? a.strides(2) : 1;
    // Only width * bpp bytes are written per row; any padding up to img->pitch is left as it is.
    const size_t rowBytes = static_cast<size_t>(img->width) * bpp;
    for (int32_t y = 0; y < img->height; ++y) {
        const uint8_t *s = src + y * rowStride;
        uint8_t *d = img->data.ptr + static_cast<int64_t>(y) * img->pitch;
        // Packed pixels copy a whole row at once. A C-contiguous RGB array has pixStride 3 and
        // chanStride 1, and any padding between rows is handled by rowStride and pitch.
        if (pixStride == bpp && chanStride == 1) {
            std::memcpy(d, s, rowBytes);
            continue;
        }
        // The general path gathers byte by byte, so sliced, transposed or channel-strided arrays
        // are copied into the same packed rows.
        for (int32_t x = 0; x < img->width; ++x)
            for (int32_t c = 0; c < bpp; ++c)
                d[x * bpp + c] = s[x * pixStride + c * chanStride];
    }
}

// True for order "rgb", false for "bgr" (either case); ValueError otherwise.
bool isRgbOrder(const std::string &order)
{
    // Matching ignores case, so 'RGB' and 'Bgr' are accepted.
    if (strcasecmp(order.c_str(), "bgr") == 0)
        return false;
    if (strcasecmp(order.c_str(), "rgb") == 0)
        return true;
    throw py::value_error("order is 'bgr' (blue first, as OpenCV keeps colour arrays) or 'rgb' "
                          "(red first, as scikit-image and PIL do), got '" +
                          order + "'");
}

// Swaps the first and third byte of every pixel of an owning RGB or RGBA
// image: an array read red first becomes the SDK's blue-first storage.
void swapRedBlue(QxImage *img)
{
    // Only bytes 0 and 2 swap; an RGBA image keeps its alpha in byte 3.
    const int32_t bpp = channelsOf(img->imageType);
    for (int32_t y = 0; y < img->height; ++y) {
        uint8_t *row = img->data.ptr + static_cast<int64_t>(y) * img->pitch;
        for (int32_t x = 0; x < img->width; ++x)
            std::swap(row[x * bpp], row[x * bpp + 2]);
    }
}

// Validates the array, then makes a red-first colour copy, an owning copy, or a view, in that
// order of precedence. The copy flag is ignored for red-first colour arrays, and gray arrays
// ignore the order.
Image fromArray(const py::array &a, bool copy, bool binary, const std::string &order = "bgr")
{
    const int32_t type = checkArray(a, binary);
    if (isRgbOrder(order) && (type == QIT_RGB || type == QIT_RGBA)) {
        // Red-first pixels never fit the SDK's storage as they are: always
        // a copy, reordered.
        Image result = fromArray(a, true, binary);
        QxImage *img = result.handle()->image;
        // The handle already owns the copy, so the swap can run without the GIL.
        py::gil_scoped_release nogil;
        swapRedBlue(img);
        return result;
    }
    const auto width = static_cast<int32_t>(a.shape(1));
    const auto height = static_cast<int32_t>(a.shape(0));
    if (copy) {
        // An owning image gets the SDK's own row pitch, which copyPixels honours.
        QxImage *img = qxCreateImage(type, width, height);
        if (!img)
            throwLastError("qxCreateImage");
        // The image is wrapped at once, so its record belongs to the handle before any further
        // work.
        Image result(std::make_shared<ImageHandle>(img, py::object(), true));
        py::gil_scoped_release nogil;
        copyPixels(a, img);
        return result;
    }
    // A view must reuse the array's memory as packed rows, which only C order guarantees.
    if (!(a.flags() & py::array::c_style))
        throw py::value_error("the array is not C-contiguous, so no image can view it; pass "
                              "copy=True, or numpy.ascontiguousarray(a)");
    // An unpadded view: rows of exactly width * channels bytes, as a
    // C-contiguous array lays them out.
    QxImage *img = qxCreateImageE1(type, width, height, 1);
    if (!img)
        throwLastError("qxCreateImageE1");
    // Points the record's pixels at the array's buffer.
    qxiFloodEx(img, const_cast<void *>(a.data()), static_cast<uint64_t>(a.nbytes()));
    // The record holds the array's pointer only if the buffer fit. Otherwise the record is
    // destroyed before the error, leaving nothing behind.
    if (img->data.ptr != a.data()) {
        qxDestroyImage(img);
        throw py::value_error("the array's size does not match the image it describes");
    }
    // A read-only source array is remembered, so pixelView hands out read-only arrays of it too.
    const bool writable = a.writeable();
    // Storing the array as the handle's base keeps it alive as long as the image.
    return Image(std::make_shared<ImageHandle>(img, a, writable));
}

// A new owning image made from src by op (which works in place and answers
// non-zero on success), or the SDK's error.
template <class Op> Image convertCopy(const Image &src, const char *call, Op op)
{
    // Duplicates the source, then applies op to the copy, so the source is never changed. The
    // error code is read right after the failing call, before qxDestroyImage runs.
    ImagePtr keep = src.handle();
    QxImage *img = nullptr;
    int32_t code = QX_ERR_NONE;
    {
        py::gil_scoped_release nogil;
        img = qxiDuplicate(keep->image, nullptr);
        if (img && !op(img)) {
            code = qxGetLastError();
            qxDestroyImage(img);
            img = nullptr;
        } else if (!img) {
            code = qxGetLastError();
        }
    }
    // A failure with no code recorded is reported as QX_ERR_FAILED, so SdkError never carries 'no
    // error'.
    if (!img)
        throw SdkError{code == QX_ERR_NONE ? QX_ERR_FAILED : code, call};
    return Image(std::make_shared<ImageHandle>(img, py::object(), true));
}

// Strings match 'binary', 'gray', 'RGB' or 'RGBA' in any case. An int is passed through unchecked,
// and callers judge it.
int32_t typeCode(const py::object &type)
{
    if (py::isinstance<py::str>(type)) {
        const std::string name = type.cast<std::string>();
        for (int32_t t : {QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA})
            if (strcasecmp(name.c_str(), typeName(t)) == 0)
                return t;
        throw py::value_error("unknown image type '" + name + "' (binary, gray, RGB or RGBA)");
    }
    return type.cast<int32_t>();
}

py::object channel(const Image &src, const std::string &which)
{
    // The channel getter is chosen by name first, so an unknown name fails before the image type
    // is examined.
    QxImage *(*get)(const QxImage *, QxImage *) = nullptr;
    if (which == "red")
        get = qxiGetRedChannel;
    else if (which == "green")
        get = qxiGetGreenChannel;
    else if (which == "blue")
        get = qxiGetBlueChannel;
    else if (which == "alpha")
        get = qxiGetAlphaChannel;
    else
        throw py::value_error("channel must be 'red', 'green', 'blue' or 'alpha'");
    const int32_t type = src.get()->imageType;
    // Channels exist only for colour types; asking for 'alpha' additionally needs RGBA.
    if (type != QIT_RGB && type != QIT_RGBA)
        throw py::type_error(std::string("channels are taken from RGB or RGBA images, got a ") +
                             typeName(type) + " image");
    if (which == "alpha" && type != QIT_RGBA)
        throw py::type_error("only an RGBA image has an alpha channel");
    ImagePtr keep = src.handle();
    QxImage *img = nullptr;
    {
        py::gil_scoped_release nogil;
        // Each getter answers a new gray image, which adoptImage then owns.
        img = get(keep->image, nullptr);
    }
    return py::cast(adoptImage(img, "qxiGet" + which + "Channel"));
}

} // namespace

// A qx.Image is returned unchanged. A numpy array is checked, scanned for 0/1 when binary, and
// then viewed if it is C-contiguous or copied otherwise, always with blue-first order.
Image imageArg(const py::object &obj, bool binary)
{
    if (py::isinstance<Image>(obj))
        return obj.cast<Image>();
    if (!py::isinstance<py::array>(obj))
        throw py::type_error(std::string("expected a qx.Image or a numpy uint8 array, got ") +
                             std::string(py::str(py::type::of(obj).attr("__name__"))));
    const auto a = obj.cast<py::array>();
    // Checking here raises the dtype and shape errors before the binary scan, which needs a 2-d
    // uint8 layout.
    checkArray(a, binary);
    if (binary)
        requireZeroOne(a);
    return fromArray(a, !(a.flags() & py::array::c_style), binary);
}

py::array pixelView(const ImagePtr &handle)
{
    // The image must be an ordinary type with pixel memory; special types raise TypeError.
    const QxImage *img = handle->image;
    if (!isOrdinary(img->imageType) || !img->data.ptr)
        throw py::type_error(std::string("a ") + typeName(img->imageType) +
                             " image has no numpy form");
    const bool wide = img->imageType == QIT_GRAY16;
    const int32_t bpp = wide ? 2 : channelsOf(img->imageType);
    std::vector<py::ssize_t> shape{img->height, img->width};
    // The row stride is the image's pitch, so padding bytes at row ends stay outside the array.
    // 16-bit gray gets two-byte elements in two dimensions.
    std::vector<py::ssize_t> strides{img->pitch, bpp};
    if (!wide && bpp > 1) {
        shape.push_back(bpp);
        strides.push_back(1);
    }
    // The capsule keeps the image's memory alive as long as the array.
    auto *owner = new ImagePtr(handle);
    py::capsule base(owner, [](void *p) { delete static_cast<ImagePtr *>(p); });
    py::array view(wide ? py::dtype::of<uint16_t>() : py::dtype::of<uint8_t>(), shape, strides,
                   img->data.ptr, base);
    // A view of a read-only array passes that on, so numpy refuses writes into it.
    if (!handle->writable)
        view.attr("setflags")(py::arg("write") = false);
    return view;
}

void registerImage(py::module_ &m)
{
    // Type codes are exposed for Image.new, cast and comparisons with Image.type.
    m.attr("BIN") = QIT_BIN;
    m.attr("GRAY") = QIT_GRAY;
    m.attr("GRAY16") = QIT_GRAY16;
    m.attr("RGB") = QIT_RGB;
    m.attr("RGBA") = QIT_RGBA;

    py::class_<Image>(m, "Image", R"doc(An image of the qx SDK.

Make one with Image.from_array(), Image.new() or qx.load().  Pixels are
uint8: (height, width) for binary (0 and 1) and gray images, (height, width,
3) for RGB and (height, width, 4) for RGBA, colour bytes blue first (B, G, R,
A), as OpenCV keeps them; from_array(a, order='rgb') and to_array(order='rgb')
convert from and to red-first arrays.  Every function of the package that
takes an image also takes such a numpy array.  Images are not changed in
place: conversions answer new images.
close() (or a with block) releases the pixels at once; arrays from
to_array() keep them alive on their own.)doc")
        .def_static(
            "from_array",
            [](const py::array &a, bool copy, bool binary, const std::string &order) {
                // from_array scans binary arrays here, because fromArray itself never checks the
                // 0/1 rule.
                if (binary) {
                    checkArray(a, true);
                    requireZeroOne(a);
                }
                return fromArray(a, copy, binary, order);
            },
            py::arg("array"), py::kw_only(), py::arg("copy") = false, py::arg("binary") = false,
            py::arg("order") = "bgr",
            R"doc(An image of a uint8 array.

copy=False (default): a view of the array's own memory, no copy; the
array must be C-contiguous (ValueError otherwise) and is kept alive by the
image.  copy=True: the image owns a copy of the pixels (rows padded to 4
bytes, as the SDK makes its images); any layout is accepted.

order: the channel order of a colour array, 'bgr' (default: blue first, as
OpenCV's cv2.imread gives them and as the SDK stores them) or 'rgb' (red
first, as scikit-image, PIL and matplotlib give them).  An 'rgb' array is
always copied, its channels put in the SDK's order; gray arrays ignore it.

binary=True makes a 2-d array a binary image; it must hold only 0 and 1
(ValueError otherwise, with how to convert a 0/255 mask).)doc")
        .def_static(
            "new",
            [](const py::object &type, int32_t width, int32_t height) {
                // An int code such as qx.GRAY16 passes isOrdinary too, since only the string names
                // are limited to four types.
                const int32_t code = typeCode(type);
                if (!isOrdinary(code))
                    throw py::value_error("Image.new makes binary, gray, RGB or RGBA images");
                Image img = adoptImage(qxCreateImage(code, width, height), "qxCreateImage");
                // Pixels are zeroed, matching the docstring's 'every pixel 0'.
                qxiClear(img.handle()->image);
                return img;
            },
            py::arg("type"), py::arg("width"), py::arg("height"),
            "A new image of the type (qx.GRAY or 'gray', ...), every pixel 0.")
        .def(
            "to_array",
            [](const Image &self, bool copy, const std::string &order) {
                py::array view = pixelView(self.handle());
                // Red-first order applies only to 3-d colour arrays; gray and 16-bit arrays come
                // back as stored.
                if (isRgbOrder(order) && view.ndim() == 3) {
                    // Red first: a reversed view of B, G, R; RGBA needs its
                    // alpha kept last, so a copy.
                    if (view.shape(2) == 3)
                        view = view[py::make_tuple(py::ellipsis(), py::slice(2, -4, -1))];
                    else
                        return py::array(view[py::make_tuple(
                            py::ellipsis(), py::array_t<int32_t>(py::make_tuple(2, 1, 0, 3)))]);
                }
                // Without copy, the array shares the image's memory and keeps it alive through its
                // capsule.
                return copy ? py::array(view.attr("copy")()) : view;
            },
            py::arg("copy") = false, py::arg("order") = "bgr",
            R"doc(The pixels as a numpy array: a view of the image's memory (copy=False)
or a copy.  order='rgb' gives colour pixels red first (a reversed view for
RGB, a copy for RGBA); the default 'bgr' gives them as stored, blue first.)doc")
        .def(
            "__array__",
            [](const Image &self, const py::object &dtype) {
                py::array view = pixelView(self.handle());
                // astype makes a converted copy; with no dtype the view is returned.
                return dtype.is_none() ? view : py::array(view.attr("astype")(dtype));
            },
            py::arg("dtype") = py::none())
        .def_property_readonly(
            "width", [](const Image &s) { return s.get()->width; }, "Columns of pixels.")
        .def_property_readonly(
            "height", [](const Image &s) { return s.get()->height; }, "Rows of pixels.")
        .def_property_readonly(
            "pitch", [](const Image &s) { return s.get()->pitch; },
            "Bytes from one row to the next (rows of owning images are padded to 4 bytes).")
        .def_property_readonly(
            "type", [](const Image &s) { return s.get()->imageType; },
            "The image type code: qx.BIN, qx.GRAY, qx.RGB or qx.RGBA (others for special images).")
        .def_property_readonly("type_name",
                               [](const Image &s) { return typeName(s.get()->imageType); })
        .def_property_readonly(
            "channels", [](const Image &s) { return qxiGetChannels(s.get()); },
            "Bytes per pixel: 1 binary or gray, 3 RGB, 4 RGBA.")
        .def_property_readonly(
            "is_view", [](const Image &s) { return s.get()->bVirtual != 0; },
            "True when the image looks at a numpy array's memory instead of owning its pixels.")
        .def_property_readonly("shape",
                               [](const Image &s) {
                                   const QxImage *img = s.get();
                                   // 16-bit gray reports the 2-d shape (height, width), as
                                   // to_array gives it.
                                   const int32_t c = channelsOf(img->imageType);
                                   return c == 1 ? py::make_tuple(img->height, img->width)
                                                 : py::make_tuple(img->height, img->width, c);
                               })
        .def_property_readonly("closed", &Image::closed,
                               "True once close() has released the image.")
        .def("close", &Image::close, "Releases the image; later use raises ValueError.")
        .def(
            "__enter__", [](Image &self) -> Image & { return self; },
            py::return_value_policy::reference)
        .def("__exit__", [](Image &self, py::args) { self.close(); })
        .def(
            "copy",
            [](const Image &self) {
                // op does nothing, so the result is just the duplicate: an owning image even when
                // self is a view.
                return convertCopy(self, "qxiDuplicate", [](QxImage *) { return 1; });
            },
            "An owning copy (also of a view).")
        .def(
            "cast",
            [](const Image &self, const py::object &type) {
                const int32_t code = typeCode(type);
                // The conversion works on the duplicate, leaving self unchanged.
                return convertCopy(self, "qxiCast",
                                   [code](QxImage *img) { return qxiCast(img, code); });
            },
            py::arg("type"),
            R"doc(A copy converted to the type by the shortest path.

RGB (and RGBA, its alpha dropped) to gray reads the stored B, G, R bytes and
gives (19595 R + 38469 G + 7472 B) >> 16, the weights 0.299, 0.587, 0.114
truncated (OpenCV's cv2.cvtColor(BGR2GRAY) rounds, so it may be one level
higher); gray to binary makes every non-zero pixel 1; binary to gray makes
1 into 255.)doc")
        .def(
            "convert",
            [](const Image &self, int32_t code) {
                return convertCopy(self, "qxiConvert",
                                   [code](QxImage *img) { return qxiConvert(img, code, nullptr); });
            },
            py::arg("code"),
            "A copy converted by a qxiConvert code: 1 RGB to gray as the largest of R, G, B; "
            "2 gray to binary, 1 where gray is 255; 3 RGB to binary, 1 where all are 255; 5 "
            "RGBA to RGB; -1 gray to RGB; -2 binary to gray (1 to 255); -3 binary to RGB; -5 "
            "RGB to RGBA, alpha 255.")
        .def(
            "gray",
            [](const Image &self, int32_t rule) {
                // Only RGB is accepted; RGBA raises before any copy is made.
                requireType(self, QIT_RGB, "Image.gray");
                return convertCopy(self, "qxiCvt24To8",
                                   [rule](QxImage *img) { return qxiCvt24To8(img, rule); });
            },
            py::arg("rule") = 0,
            R"doc(Gray from an RGB image (bytes stored B, G, R) by rule: 0 the luminance
(19595 R + 38469 G + 7472 B) >> 16 (weights 0.299, 0.587, 0.114, truncated),
1 and 2 the largest of R, G, B, 3 the smallest, 4 (R + G + B) / 3 truncated.)doc")
        .def(
            "to_gray8",
            [](const Image &self, const py::object &shift, const py::object &window) {
                requireType(self, QIT_GRAY16, "Image.to_gray8");
                // shift and window select different SDK conversions, so passing both is refused
                // instead of picking one.
                if (!shift.is_none() && !window.is_none())
                    throw py::type_error("to_gray8 takes a shift or a window, not both");
                ImagePtr keep = self.handle();
                const QxImage *src = keep->image;
                QxImage *out = nullptr;
                if (!shift.is_none()) {
                    // The shift is cast while the GIL is held, because a bad type must raise a
                    // Python exception.
                    const auto bits = shift.cast<int32_t>();
                    py::gil_scoped_release nogil;
                    out = qxiConvert16To8(src, bits, nullptr);
                } else if (!window.is_none()) {
                    // The window is read as (low, high) before the GIL is released.
                    const auto lh = window.cast<std::pair<int32_t, int32_t>>();
                    py::gil_scoped_release nogil;
                    out = qxiConvert16To8Window(src, lh.first, lh.second, nullptr);
                } else {
                    py::gil_scoped_release nogil;
                    // With neither argument given, the conversion scales by the image's own
                    // smallest and largest levels.
                    out = qxiConvert16To8Range(src, nullptr);
                }
                return adoptImage(out, "qxiConvert16To8");
            },
            py::arg("shift") = py::none(), py::arg("window") = py::none(),
            R"doc(An 8-bit gray copy of a 16-bit gray image: by shift (v >> shift, held at
255; 4 keeps the top 8 bits of a 12-bit camera), by window=(low, high) (low
and below to 0, high and above to 255, between them (v - low) * 255 /
(high - low) rounded halves up), or, with neither, by the image's own range.)doc")
        .def(
            "to_gray16",
            [](const Image &self, int32_t shift) {
                requireType(self, QIT_GRAY, "Image.to_gray16");
                ImagePtr keep = self.handle();
                QxImage *out = nullptr;
                {
                    py::gil_scoped_release nogil;
                    // The shift goes to the SDK unchecked.
                    out = qxiConvert8To16(keep->image, shift, nullptr);
                }
                return adoptImage(out, "qxiConvert8To16");
            },
            py::arg("shift") = 8,
            "A 16-bit gray copy of a gray image: v << shift (8 spreads 0..255 over the top "
            "byte).")
        .def_property_readonly(
            "range16",
            [](const Image &self) {
                requireType(self, QIT_GRAY16, "Image.range16");
                int32_t low = 0, high = 0;
                // The SDK fills low and high; a zero answer raises its last error.
                if (!qxiGetRange16(self.get(), &low, &high))
                    throwLastError("qxiGetRange16");
                return py::make_tuple(low, high);
            },
            "The smallest and largest level of a 16-bit gray image, (low, high).")
        .def("channel", &channel, py::arg("which"),
             "One channel ('red', 'green', 'blue' or 'alpha') of an RGB or RGBA image as a "
             "gray image, named by colour whatever the storage order (blue is stored first).")
        .def("__repr__", [](const Image &self) {
            // A closed image reports itself without touching the released record.
            if (self.closed())
                return std::string("<qx.Image closed>");
            const QxImage *img = self.get();
            return std::string("<qx.Image ") + typeName(img->imageType) + " " +
                   std::to_string(img->width) + "x" + std::to_string(img->height) +
                   (img->bVirtual ? " view>" : ">");
        });
}

} // namespace qxpy
