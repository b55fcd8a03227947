// filtra.cpp - filters and geometric transforms for Python: smoothing,
// derivatives (as int16 numpy arrays, int32 for 16-bit gray), resizing, rotation and warps, and
// the transform matrices from point pairs.  The SDK work runs without the
// GIL.
#include "binding.h"

#include <qx/filtra.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace qxpy {

namespace {

// A matrix record viewing a C-contiguous numpy array of height x width
// elements of type; destroyed (the array left alone) with the holder.
struct MatrixView {
    QxMatrix *m = nullptr;
    // Builds the record from the array's first two dimensions and uses its row stride as the
    // record's step. Every array passed in this file is either freshly made here or forcecast to C
    // order, so its rows are packed.
    MatrixView(int32_t type, py::array &a)
    {
        const auto h = static_cast<int32_t>(a.shape(0)), w = static_cast<int32_t>(a.shape(1));
        // The SDK only reads inputs; outputs are arrays made here.
        m = qxCreateMatrixEx(type, h, w, const_cast<void *>(a.data()),
                             static_cast<uint32_t>(a.nbytes()), static_cast<int32_t>(a.strides(0)));
        // If creation fails, throwLastError turns the SDK's error into a Python exception. Because
        // construction never finishes, the destructor does not run on the null record.
        if (!m)
            throwLastError("qxCreateMatrixEx");
    }
    // Only the matrix record is destroyed here. The pixels belong to the numpy array, which Python
    // releases.
    ~MatrixView() { qxDestroyMatrix(m); }
    // Copying is removed so that two holders can never destroy the same record.
    MatrixView(const MatrixView &) = delete;
    MatrixView &operator=(const MatrixView &) = delete;
};

// A new array of the image's size: (h, w) for one channel, else (h, w, cn).
template <typename T> py::array_t<T> planeArray(int32_t h, int32_t w, int32_t cn)
{
    // A one-channel result stays 2-d, matching the (height, width) arrays used for gray images.
    if (cn == 1)
        return py::array_t<T>({h, w});
    return py::array_t<T>({h, w, cn});
}

// Only RGBA and RGB count as several channels. Every other type, binary and 16-bit gray included,
// counts as one.
int32_t channelsOf(const QxImage *img)
{
    return img->imageType == QIT_RGBA ? 4 : img->imageType == QIT_RGB ? 3 : 1;
}

// Runs a derivative of the image into a new int16 array (int32 for a
// 16-bit gray image, whose derivatives pass 16 bits).
template <typename Call> py::array derivative(const py::object &image, const char *name, Call call)
{
    // Accepts either a qx.Image or a numpy array; an array is wrapped as a view or a copy by
    // imageArg.
    Image img = imageArg(image);
    // Holding the shared handle keeps the image alive while the GIL is released below, even if
    // Python drops its last reference meanwhile.
    ImagePtr keep = img.handle();
    const QxImage *src = keep->image;
    const int32_t cn = channelsOf(src);
    // A 16-bit gray source gets one int32 plane. Any other source gets cn int16 planes, so a 640 x
    // 480 RGB image gives a (480, 640, 3) int16 array viewed as an S16 matrix with three channels.
    const bool wide = src->imageType == QIT_GRAY16;
    py::array out = wide ? py::array(planeArray<int32_t>(src->height, src->width, 1))
                         : py::array(planeArray<int16_t>(src->height, src->width, cn));
    MatrixView dst(wide ? QX_32SC1 : QX_MAKETYPE(QX_DEPTH_S16, cn), out);
    QxMatrix *r = nullptr;
    {
        // Without the GIL the call must touch only SDK memory: src and the matrix over out.
        py::gil_scoped_release nogil;
        r = call(src, dst.m);
    }
    // A null answer is the SDK's failure. The exception carries the caller's SDK function name.
    if (!r)
        throwLastError(name);
    // The SDK wrote the derivative straight into out's memory through dst, so no copy is made.
    return out;
}

// Gradient magnitude or direction of two int16 arrays of one shape, or of
// two int32 ones (the derivatives of 16-bit gray images).
template <typename T>
py::array gradientOf(py::array_t<T, py::array::c_style | py::array::forcecast> gx,
                     py::array_t<T, py::array::c_style | py::array::forcecast> gy, bool magnitude)
{
    // The element size alone picks the SDK depth: 4 bytes give S32, anything else S16.
    constexpr int32_t depth = sizeof(T) == 4 ? QX_DEPTH_S32 : QX_DEPTH_S16;
    if (gx.ndim() < 2 || gx.ndim() > 3)
        throw py::value_error("gradients must be 2-d or 3-d arrays");
    // Compares dimension counts first, so std::equal never reads beyond gy's shape.
    if (gx.ndim() != gy.ndim() || !std::equal(gx.shape(), gx.shape() + gx.ndim(), gy.shape()))
        throw py::value_error("the two gradients must have one shape");
    // A 3-d gradient's last dimension is its channel count, for example 3 for the Sobel output of
    // an RGB image.
    const int32_t cn = gx.ndim() == 3 ? static_cast<int32_t>(gx.shape(2)) : 1;
    // MatrixView needs a non-const py::array reference, so plain array handles to the same data
    // are taken here.
    py::array ax = gx, ay = gy;
    MatrixView mx(QX_MAKETYPE(depth, cn), ax), my(QX_MAKETYPE(depth, cn), ay);
    // The float32 result has the gradients' own shape.
    py::array out =
        planeArray<float>(static_cast<int32_t>(gx.shape(0)), static_cast<int32_t>(gx.shape(1)), cn);
    MatrixView dst(QX_MAKETYPE(QX_DEPTH_F32, cn), out);
    QxMatrix *r = nullptr;
    {
        py::gil_scoped_release nogil;
        r = magnitude ? qxfMagnitude(mx.m, my.m, dst.m) : qxfDirection(mx.m, my.m, dst.m);
    }
    if (!r)
        throwLastError(magnitude ? "qxfMagnitude" : "qxfDirection");
    return out;
}

// Picks the element type of both gradients. If either one is an int32 numpy array, both take the
// int32 path and forcecast converts the other. Otherwise both are forced to int16, so lists and
// other dtypes arrive as int16.
py::array gradient(const py::object &gx, const py::object &gy, bool magnitude)
{
    auto isInt32 = [](const py::object &a) {
        return py::isinstance<py::array>(a) &&
               a.cast<py::array>().dtype().equal(py::dtype::of<int32_t>());
    };
    if (isInt32(gx) || isInt32(gy))
        return gradientOf<int32_t>(gx, gy, magnitude);
    return gradientOf<int16_t>(gx, gy, magnitude);
}

// area=true also admits bicubic and area, which resize uses. Rotate and the warps pass false and
// accept only nearest and bilinear.
int32_t interpolationCode(const std::string &name, bool area)
{
    // Names must match exactly; unlike the channel order, no case folding is done here.
    if (name == "nearest")
        return QXF_NEAREST;
    if (name == "bilinear" || name == "linear")
        return QXF_LINEAR;
    if (area && (name == "bicubic" || name == "cubic"))
        return QXF_CUBIC;
    if (area && name == "area")
        return QXF_AREA;
    throw py::value_error("unknown interpolation '" + name + "' (" +
                          (area ? "nearest, bilinear, bicubic or area" : "nearest or bilinear") +
                          ")");
}

// The fill: an int (bits 0-7 the first byte of a pixel) or a sequence of up
// to four channel values, first byte first.
uint32_t fillValue(const py::object &fill)
{
    // A plain int is passed through as the packed fill without further checks.
    if (py::isinstance<py::int_>(fill))
        return fill.cast<uint32_t>();
    // A shorter sequence leaves the higher bytes zero, so (255,) fills only the first byte.
    const auto values = fill.cast<std::vector<int>>();
    if (values.size() > 4)
        throw py::value_error("fill takes at most four channel values");
    uint32_t packed = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] < 0 || values[i] > 255)
            throw py::value_error("fill values must be 0 to 255");
        // Channel i takes byte i. For example, (10, 20, 30) packs to 10 + 20*256 + 30*65536 =
        // 1971210.
        packed |= static_cast<uint32_t>(values[i]) << (8 * i);
    }
    return packed;
}

// Converts the matrix to a C-ordered double array, which is null if numpy cannot convert it. Any
// array of exactly N elements passes, but a 2-d one only with the given row count, so a flat list
// of six numbers is accepted for an affine matrix.
template <size_t N> std::array<double, N> matrixValues(const py::object &matrix, int rows)
{
    py::array_t<double, py::array::c_style | py::array::forcecast> a =
        py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(matrix);
    if (!a || a.size() != static_cast<py::ssize_t>(N) || (a.ndim() == 2 && a.shape(0) != rows))
        throw py::value_error("the matrix must be " + std::to_string(rows) + " x 3");
    std::array<double, N> out;
    // C order makes the copy row-major: m[0..2] is the first row.
    std::copy(a.data(), a.data() + N, out.begin());
    return out;
}

// Reads a (width, height) pair; no range checks are made here.
std::pair<int32_t, int32_t> sizeArg(const py::object &size)
{
    const auto wh = size.cast<std::pair<int32_t, int32_t>>();
    return wh;
}

// Requires exactly N rows of (x, y) after conversion to doubles.
template <size_t N> std::array<__qx_point_f64_, N> pointsArg(const py::object &points)
{
    py::array_t<double, py::array::c_style | py::array::forcecast> a =
        py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(points);
    if (!a || a.ndim() != 2 || a.shape(0) != static_cast<py::ssize_t>(N) || a.shape(1) != 2)
        throw py::value_error("expected " + std::to_string(N) + " points as an " +
                              std::to_string(N) + " x 2 array");
    std::array<__qx_point_f64_, N> out;
    for (size_t i = 0; i < N; ++i)
        out[i] = {a.at(i, 0), a.at(i, 1)};
    return out;
}

// Runs one SDK call that answers a new image, without the GIL. adoptImage then owns the result, or
// raises with the given function name when it is null.
template <typename Call> Image imageCall(const py::object &image, const char *name, Call call)
{
    Image img = imageArg(image);
    ImagePtr keep = img.handle();
    QxImage *r = nullptr;
    {
        py::gil_scoped_release nogil;
        r = call(keep->image);
    }
    return adoptImage(r, name);
}

} // namespace

// Registers every filter and transform of this file on the module. Argument parsing and validation
// run under the GIL, and only the SDK calls run without it.
void registerFiltra(py::module_ &m)
{
    m.def(
        "median",
        [](const py::object &image, int32_t k) {
            return imageCall(image, "qxfMedian",
                             [k](const QxImage *s) { return qxfMedian(s, k, nullptr); });
        },
        py::arg("image"), py::arg("k"),
        "Median of the k x k neighbourhood (k odd, 1 to 255) of every pixel, each channel on "
        "its own; borders repeat the edge pixel (as cv2.medianBlur).  A uint16 array (16-bit "
        "gray) gives a 16-bit result, as do box, gaussian and resize.");
    m.def(
        "box",
        [](const py::object &image, const py::object &k) {
            int32_t kw, kh;
            // A single int gives a square box; anything else must unpack as (width, height).
            if (py::isinstance<py::int_>(k))
                kw = kh = k.cast<int32_t>();
            else
                std::tie(kw, kh) = k.cast<std::pair<int32_t, int32_t>>();
            return imageCall(image, "qxfBox",
                             [=](const QxImage *s) { return qxfBox(s, kw, kh, nullptr); });
        },
        py::arg("image"), py::arg("k"),
        "Mean over a k x k box (k an int, or (width, height)), rounded; borders repeat the edge "
        "pixel.");
    m.def(
        "gaussian",
        [](const py::object &image, double sigma, int32_t ksize) {
            return imageCall(image, "qxfGaussian", [=](const QxImage *s) {
                return qxfGaussian(s, sigma, ksize, nullptr);
            });
        },
        py::arg("image"), py::arg("sigma"), py::arg("ksize") = 0,
        "Gaussian blur of standard deviation sigma over ksize x ksize (0: round(6 sigma + 1) "
        "made odd); borders repeat the edge pixel.");
    m.def(
        "sobel",
        [](const py::object &image, int32_t dx, int32_t dy, int32_t ksize) {
            // dx, dy and ksize go to the SDK unchecked; it reports invalid orders or sizes through
            // its last error.
            return derivative(image, "qxfSobel", [=](const QxImage *s, QxMatrix *d) {
                return qxfSobel(s, dx, dy, ksize, d);
            });
        },
        py::arg("image"), py::arg("dx"), py::arg("dy"), py::arg("ksize") = 3,
        "Sobel derivative of order dx, dy (ksize 1, 3, 5, 7) as an int16 array shaped like the "
        "image; positive where the image brightens to the right (dx) or downwards (dy).  A "
        "uint16 array (16-bit gray) gives an int32 array, as do scharr and laplacian.");
    m.def(
        "scharr",
        [](const py::object &image, int32_t dx, int32_t dy) {
            return derivative(image, "qxfScharr", [=](const QxImage *s, QxMatrix *d) {
                return qxfScharr(s, dx, dy, d);
            });
        },
        py::arg("image"), py::arg("dx"), py::arg("dy"),
        "Scharr derivative (dx + dy == 1) as an int16 array.");
    m.def(
        "laplacian",
        [](const py::object &image, int32_t ksize) {
            return derivative(image, "qxfLaplacian", [=](const QxImage *s, QxMatrix *d) {
                return qxfLaplacian(s, ksize, d);
            });
        },
        py::arg("image"), py::arg("ksize") = 1,
        "Laplacian (ksize 1: the four-neighbour kernel; 3, 5, 7: Sobel second derivatives) as "
        "an int16 array.");
    m.def(
        "magnitude", [](py::object gx, py::object gy) { return gradient(gx, gy, true); },
        py::arg("gx"), py::arg("gy"),
        "sqrt(gx^2 + gy^2) of two int16 (or int32) gradients, as float32.");
    m.def(
        "direction", [](py::object gx, py::object gy) { return gradient(gx, gy, false); },
        py::arg("gx"), py::arg("gy"),
        "atan2(gy, gx) in degrees, 0 to below 360, of two int16 (or int32) gradients, as "
        "float32.");
    m.def(
        "resize",
        [](const py::object &image, int32_t width, int32_t height,
           const std::string &interpolation) {
            // The interpolation name is resolved before the GIL is released, since an unknown name
            // must raise a Python exception.
            const int32_t mode = interpolationCode(interpolation, true);
            return imageCall(image, "qxfResize", [=](const QxImage *s) {
                return qxfResize(s, width, height, mode, nullptr);
            });
        },
        py::arg("image"), py::arg("width"), py::arg("height"),
        py::arg("interpolation") = "bilinear",
        "The image at width x height: nearest, bilinear, bicubic or area interpolation, "
        "pixel centres mapped as cv2.resize.");
    m.def(
        "rotate",
        [](const py::object &image, double angle, const py::object &centre, bool expand,
           const std::string &interpolation, const py::object &fill) {
            // Both the mode and the fill are parsed before the image, so bad arguments are
            // reported before any image work starts.
            const int32_t mode = interpolationCode(interpolation, false);
            const uint32_t f = fillValue(fill);
            Image img = imageArg(image);
            ImagePtr keep = img.handle();
            // The default centre is halfway between the first and last pixel centres. A
            // 640-pixel-wide image gives cx = 319.5.
            double cx = (keep->image->width - 1) / 2.0, cy = (keep->image->height - 1) / 2.0;
            if (!centre.is_none())
                std::tie(cx, cy) = centre.cast<std::pair<double, double>>();
            QxImage *r = nullptr;
            {
                py::gil_scoped_release nogil;
                // The SDK takes expand as an integer flag of 0 or 1.
                r = qxfRotate(keep->image, angle, cx, cy, expand ? 1 : 0, mode, f, nullptr);
            }
            return adoptImage(r, "qxfRotate");
        },
        py::arg("image"), py::arg("angle"), py::arg("centre") = py::none(),
        py::arg("expand") = false, py::arg("interpolation") = "bilinear", py::arg("fill") = 0,
        "The image turned by angle degrees counter-clockwise on the screen about centre (x, y; "
        "default the image's centre).  expand=True grows the result to hold the whole picture.");
    m.def(
        "warp_affine",
        [](const py::object &image, const py::object &matrix, const py::object &size, bool inverse,
           const std::string &interpolation, const py::object &fill) {
            QxfAffine a;
            const auto v = matrixValues<6>(matrix, 2);
            // The six values go into the record row by row, matching the 2 x 3 layout.
            std::copy(v.begin(), v.end(), a.m);
            // Structured bindings cannot be captured by a C++17 lambda, hence the init-captures w
            // = w and h = h below.
            const auto [w, h] = sizeArg(size);
            // The inverse bit is ORed onto the interpolation code, so one flags word carries both.
            const int32_t flags =
                interpolationCode(interpolation, false) | (inverse ? QXF_WARP_INVERSE : 0);
            const uint32_t f = fillValue(fill);
            // a is captured by reference. imageCall runs the lambda before returning, while a is
            // still in scope.
            return imageCall(image, "qxfWarpAffine", [&, w = w, h = h](const QxImage *s) {
                return qxfWarpAffine(s, &a, w, h, flags, f, nullptr);
            });
        },
        py::arg("image"), py::arg("matrix"), py::arg("size"), py::arg("inverse") = false,
        py::arg("interpolation") = "bilinear", py::arg("fill") = 0,
        "Affine warp by a 2 x 3 matrix to size (width, height); the matrix maps source to "
        "destination, or destination to source with inverse=True.  Pixels from outside take "
        "fill (an int, or channel values first byte first).");
    m.def(
        "warp_perspective",
        [](const py::object &image, const py::object &matrix, const py::object &size, bool inverse,
           const std::string &interpolation, const py::object &fill) {
            QxfPerspective p;
            // Nine row-major values; a 2-d input must have three rows.
            const auto v = matrixValues<9>(matrix, 3);
            std::copy(v.begin(), v.end(), p.m);
            const auto [w, h] = sizeArg(size);
            const int32_t flags =
                interpolationCode(interpolation, false) | (inverse ? QXF_WARP_INVERSE : 0);
            const uint32_t f = fillValue(fill);
            // As in warp_affine, p is captured by reference and used only within imageCall.
            return imageCall(image, "qxfWarpPerspective", [&, w = w, h = h](const QxImage *s) {
                return qxfWarpPerspective(s, &p, w, h, flags, f, nullptr);
            });
        },
        py::arg("image"), py::arg("matrix"), py::arg("size"), py::arg("inverse") = false,
        py::arg("interpolation") = "bilinear", py::arg("fill") = 0,
        "Perspective warp by a 3 x 3 matrix to size (width, height); as warp_affine.");
    m.def(
        "affine_from_points",
        [](const py::object &src, const py::object &dst) {
            // Both point sets are validated before the SDK is called, so a shape error never
            // reaches it.
            const auto s = pointsArg<3>(src), d = pointsArg<3>(dst);
            QxfAffine a;
            // The SDK answers zero on failure, and its last error then names the cause.
            if (!qxfAffineFromPoints(s.data(), d.data(), &a))
                throwLastError("qxfAffineFromPoints");
            // The output is a fresh C-ordered array, so the six values copied in become its two
            // rows.
            py::array_t<double> out({2, 3});
            std::copy(a.m, a.m + 6, out.mutable_data());
            return out;
        },
        py::arg("src"), py::arg("dst"),
        "The 2 x 3 affine matrix taking three source points to three destination points.");
    m.def(
        "perspective_from_points",
        [](const py::object &src, const py::object &dst) {
            const auto s = pointsArg<4>(src), d = pointsArg<4>(dst);
            QxfPerspective p;
            if (!qxfPerspectiveFromPoints(s.data(), d.data(), &p))
                throwLastError("qxfPerspectiveFromPoints");
            // The nine values fill the 3 x 3 array row by row.
            py::array_t<double> out({3, 3});
            std::copy(p.m, p.m + 9, out.mutable_data());
            return out;
        },
        py::arg("src"), py::arg("dst"),
        "The 3 x 3 perspective matrix taking four source points to four destination points.");
}

} // namespace qxpy
