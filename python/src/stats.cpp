// stats.cpp - histograms and pixel statistics over an optional mask.
#include "binding.h"

namespace qxpy {

namespace {

// Accepts binary, gray, RGB or RGBA images. The output has one 256-bin row per channel, so gray
// gives 1×256 and RGB gives 3×256.
py::array_t<int32_t> histogram(const py::object &imageObj, const py::object &mask)
{
    const Image image = imageArg(imageObj);
    MaskPtr keepMask;
    // keepMask owns the converted mask, so mk stays valid through the unlocked call below.
    const QxMatrix *mk = maskMatrix(mask, keepMask);
    ImagePtr keep = image.handle();
    const QxImage *img = keep->image;
    if (!isOrdinary(img->imageType))
        throw py::type_error(std::string("histograms are taken of binary, gray, RGB or RGBA "
                                         "images, got a ") +
                             typeName(img->imageType) + " image");
    const int32_t channels = QX_TYPE_CHANNELS(img->dataType);
    py::array_t<int32_t> out({static_cast<py::ssize_t>(channels), py::ssize_t{256}});
    int32_t *hist = out.mutable_data();
    int32_t written = 0;
    {
        py::gil_scoped_release nogil;
        written = qxHistogram(img, mk, hist, channels * 256);
    }
    // The library reports how many entries it wrote. Anything short of channels × 256 (768 for
    // three channels) raises as a plain failure.
    if (written != channels * 256)
        throw SdkError{QX_ERR_FAILED, "qxHistogram"};
    return out;
}

// A one-value statistic of a binary or gray image.
template <class Fn>
auto grayStatistic(const py::object &imageObj, const py::object &mask, const char *what, Fn fn)
{
    // Any type other than binary or gray raises TypeError, tagged with the statistic's name.
    const Image image = imageArg(imageObj);
    const int32_t type = image.get()->imageType;
    if (type != QIT_BIN && type != QIT_GRAY)
        throw py::type_error(std::string(what) + " needs a binary or gray image, got a " +
                             typeName(type) + " image");
    MaskPtr keepMask;
    const QxMatrix *mk = maskMatrix(mask, keepMask);
    // The mask must match exactly: a 640×480 image with a 640×479 mask raises ValueError.
    if (mk && (mk->width != image.get()->width || mk->height != image.get()->height))
        throw py::value_error(std::string(what) + ": the mask must have the image's size");
    ImagePtr keep = image.handle();
    // The GIL stays released for the rest of the scope, which includes the call to fn. The result
    // type is whatever fn returns.
    py::gil_scoped_release nogil;
    return fn(keep->image, mk);
}

} // namespace

void registerStats(py::module_ &m)
{
    m.def("histogram", &histogram, py::arg("image"), py::arg("mask") = py::none(),
          "Counts of every byte value per channel of an image or uint8 array, a (channels, "
          "256) array, channels in storage order: B, G, R, A (row 0 is blue); a mask limits "
          "it to the pixels it marks.");
    m.def(
        "average",
        [](const py::object &image, const py::object &mask) {
            // The native function is passed in as is; grayStatistic calls it with the image and
            // the mask matrix, or null when there is no mask.
            return grayStatistic(image, mask, "average", qxAverage);
        },
        py::arg("image"), py::arg("mask") = py::none(),
        "Mean pixel value of a binary or gray image (or 2-d uint8 array).");
    m.def(
        "deviation",
        [](const py::object &image, const py::object &mask) {
            return grayStatistic(image, mask, "deviation", qxVariance);
        },
        py::arg("image"), py::arg("mask") = py::none(), "Standard deviation of the pixel values.");
    m.def(
        "summary",
        [](const py::object &image, const py::object &mask) {
            return grayStatistic(image, mask, "summary", qxSummaryF64);
        },
        py::arg("image"), py::arg("mask") = py::none(), "Sum of the pixel values (exact).");
    m.def(
        "count_pixels",
        [](const py::object &image, const py::object &mask) {
            return grayStatistic(image, mask, "count_pixels", qxCountPixels);
        },
        py::arg("image"), py::arg("mask") = py::none(), "Number of non-zero pixels.");
}

} // namespace qxpy
