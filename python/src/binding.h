// binding.h - what the parts of the Python binding share: the handles that
// own SDK objects, the errors, and small helpers.
//
// Every SDK object is owned by a std::shared_ptr handle.  The Python object
// holds one reference; numpy arrays that look at its memory, blobs taken
// out of a list and calls running without the GIL hold others, so closing a
// Python object (or losing it) never frees memory that is still looked at,
// and the SDK's destroy function runs exactly once.
#pragma once

#include <qx/qx.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace qxpy {

// ---- errors --------------------------------------------------------------

// A failure the SDK reported through the calling thread's last error; it
// becomes qx.Error (code, name and text) in Python.
struct SdkError {
    int32_t code;
    std::string call;
};

// Throws SdkError for the calling thread's last error (QX_ERR_FAILED when
// the call failed without leaving one).
[[noreturn]] void throwLastError(const std::string &call);
// The symbolic name of an error code ("QX_ERR_BAD_TYPE").
const char *errorName(int32_t code);
void registerErrors(py::module_ &m);

// The values of an SDK sequence, in order, as pointers to T.
template <class T> std::vector<T *> sequenceValues(QxSequence *seq)
{
    std::vector<T *> values;
    QxSequenceReader reader;
    void *value = nullptr;
    if (seq && qxdBeginRead_(seq, &reader, 0)) {
        while (qsqReadNext_(&reader, &value))
            values.push_back(static_cast<T *>(value));
        qxdEndRead_(seq, &reader);
    }
    return values;
}

// ---- images ----------------------------------------------------------------

struct ImageHandle {
    QxImage *image = nullptr;
    py::object base;      // the numpy array a view looks at, else None
    bool writable = true; // false for a view of a read-only array
    ImageHandle(QxImage *img, py::object keep, bool canWrite)
        : image(img), base(std::move(keep)), writable(canWrite)
    {
    }
    ~ImageHandle();
    ImageHandle(const ImageHandle &) = delete;
    ImageHandle &operator=(const ImageHandle &) = delete;
};
using ImagePtr = std::shared_ptr<ImageHandle>;

// The Python Image object: a handle that close() lets go of.
class Image {
public:
    explicit Image(ImagePtr handle) : handle_(std::move(handle)) {}
    // The handle of an open image; ValueError once closed.
    const ImagePtr &handle() const;
    const QxImage *get() const { return handle()->image; }
    void close() { handle_.reset(); }
    bool closed() const { return !handle_; }

private:
    ImagePtr handle_;
};

// Takes ownership of a new SDK image; throws the last error for null.
Image adoptImage(QxImage *image, const std::string &call);
// The name of an image type ("gray", "RGB", ...).
const char *typeName(int32_t type);
// Image types the numpy side knows: QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA.
bool isOrdinary(int32_t type);
// TypeError unless the image is of the given type ("what" names the call).
void requireType(const Image &image, int32_t type, const char *what);
// A view of the image's pixels: (height, width) or (height, width, channels),
// keeping the handle alive.
py::array pixelView(const ImagePtr &handle);
// An image argument as callers pass it: a qx.Image as it is, or a numpy
// uint8 array (2-d gray, 3-d B, G, R or B, G, R, A) viewed without a copy
// when C-contiguous and copied otherwise.  With binary set, a 2-d array is
// read as a binary image and must hold only 0 and 1: anything else (a 0/255
// mask) is refused with a ValueError that says how to convert it.
Image imageArg(const py::object &obj, bool binary = false);
// The path of a str or os.PathLike, as UTF-8.
std::string pathOf(const py::object &path);

// ---- masks -----------------------------------------------------------------

struct MaskHandle {
    QxMask *mask = nullptr;
    explicit MaskHandle(QxMask *m) : mask(m) {}
    ~MaskHandle();
    MaskHandle(const MaskHandle &) = delete;
    MaskHandle &operator=(const MaskHandle &) = delete;
};
using MaskPtr = std::shared_ptr<MaskHandle>;

class Mask {
public:
    explicit Mask(MaskPtr handle) : handle_(std::move(handle)) {}
    const MaskPtr &handle() const;
    const QxMask *get() const { return handle()->mask; }
    void close() { handle_.reset(); }
    bool closed() const { return !handle_; }

private:
    MaskPtr handle_;
};

// The mask argument of the statistics: None or a Mask, as a matrix record.
const QxMatrix *maskMatrix(const py::object &mask, MaskPtr &keep);

void registerImage(py::module_ &m);
void registerFiles(py::module_ &m);
void registerMask(py::module_ &m);
void registerBlobs(py::module_ &m);
void registerContours(py::module_ &m);
void registerStats(py::module_ &m);
void registerBank(py::module_ &m);
void registerCut(py::module_ &m);
void registerMatch(py::module_ &m);
void registerMorfo(py::module_ &m);
void registerFiltra(py::module_ &m);
void registerMetro(py::module_ &m);
void registerShapo(py::module_ &m);

} // namespace qxpy
