// files.cpp - image files and encoded bytes: qx.load, qx.decode,
// Image.save and Image.encode.  The GIL is released while the codecs run.
#include "binding.h"

#include <cctype>

namespace qxpy {

// os.fspath also turns PathLike objects into str. A bytes path comes back as bytes and is refused
// here, because the SDK gets the path as a str converted to std::string.
std::string pathOf(const py::object &path)
{
    py::object text = py::module_::import("os").attr("fspath")(path);
    if (!py::isinstance<py::str>(text))
        throw py::type_error("expected a str or os.PathLike path");
    return text.cast<std::string>();
}

namespace {

Image load(const py::object &path, const std::optional<std::string> &format, int32_t flags)
{
    const std::string file = pathOf(path);
    QxImage *img = nullptr;
    int32_t code = QX_ERR_NONE;
    {
        py::gil_scoped_release nogil;
        img = qxLoadImage(file.c_str(), format ? format->c_str() : nullptr, flags);
        code = qxGetLastError();
    }
    if (!img)
        throw SdkError{code == QX_ERR_NONE ? QX_ERR_FAILED : code, "qxLoadImage('" + file + "')"};
    return Image(std::make_shared<ImageHandle>(img, py::object(), true));
}

// The byte count is items times item size; for example, 10 uint16 items give 20 bytes. Empty input
// raises ValueError, and so does more than INT32_MAX bytes, because the SDK takes the length as
// int32.
Image decode(const py::buffer &data, int32_t format, int32_t flags)
{
    // info holds the buffer view for the whole function, so the bytes stay put while the GIL is
    // released.
    py::buffer_info info = data.request();
    const int64_t count = info.size * info.itemsize;
    if (count < 1)
        throw py::value_error("no bytes to decode");
    if (count > INT32_MAX)
        throw py::value_error("more bytes than one encoded image may hold (2 GiB)");
    QxImage *img = nullptr;
    int32_t code = QX_ERR_NONE;
    {
        py::gil_scoped_release nogil;
        img = qxLoadImageInMemory(info.ptr, static_cast<int32_t>(count), format, flags);
        code = qxGetLastError();
    }
    if (!img)
        throw SdkError{code == QX_ERR_NONE ? QX_ERR_FAILED : code, "qxLoadImageInMemory"};
    return Image(std::make_shared<ImageHandle>(img, py::object(), true));
}

void save(const Image &image, const py::object &path, const std::optional<std::string> &format,
          int32_t flags)
{
    const std::string file = pathOf(path);
    // Holding the handle keeps the image alive while the codec runs without the GIL.
    ImagePtr keep = image.handle();
    int32_t ok = 0, code = QX_ERR_NONE;
    {
        py::gil_scoped_release nogil;
        ok = qxSaveImage(keep->image, file.c_str(), format ? format->c_str() : nullptr, flags);
        code = qxGetLastError();
    }
    if (!ok)
        throw SdkError{code == QX_ERR_NONE ? QX_ERR_FAILED : code, "qxSaveImage('" + file + "')"};
}

// Encodes into a buffer that grows until the encoded bytes fit.
py::bytes encode(const Image &image, int32_t format, int32_t flags)
{
    // Refuses the -1 that decode uses for detection, since encoding needs an actual format.
    if (format < 0)
        throw py::value_error("encode needs a format code (qx.FORMAT_PNG, ...)");
    ImagePtr keep = image.handle();
    const QxImage *img = keep->image;
    std::string buffer;
    int32_t written = 0, code = QX_ERR_NONE;
    {
        py::gil_scoped_release nogil;
        // The first try is the image's byte size plus 4096. Each QX_ERR_NO_MEMORY doubles the
        // buffer, up to UINT32_MAX; a failure at that cap ends the loop. For example, 1,000,000
        // bytes tries 1,004,096, then 2,008,192, and so on. Success, or any other error, stops at
        // once.
        uint64_t size = static_cast<uint64_t>(img->size > 0 ? img->size : 0) + 4096;
        for (;;) {
            if (size > UINT32_MAX)
                size = UINT32_MAX;
            buffer.resize(size);
            written = qxExportImageToMemory(img, format, buffer.data(), static_cast<uint32_t>(size),
                                            flags);
            code = qxGetLastError();
            if (written > 0 || code != QX_ERR_NO_MEMORY || size == UINT32_MAX)
                break;
            size *= 2;
        }
    }
    if (written <= 0)
        throw SdkError{code == QX_ERR_NONE ? QX_ERR_FAILED : code, "qxExportImageToMemory"};
    // Copies only the written bytes, not the whole grown buffer.
    return py::bytes(buffer.data(), static_cast<size_t>(written));
}

void setLoadLimits(int64_t maxPixels, int64_t maxBytes)
{
    // A refusal raises with the SDK's last error as the code, unlike the file calls, which fall
    // back to QX_ERR_FAILED.
    if (!qxSetLoadLimits(maxPixels, maxBytes))
        throw SdkError{qxGetLastError(), "qxSetLoadLimits"};
}

py::tuple loadLimits()
{
    int64_t pixels = 0, bytes = 0;
    qxGetLoadLimits(&pixels, &bytes);
    return py::make_tuple(pixels, bytes);
}

// A trusted-only format by its code or its name ('exr', 'j2k', ...).
int32_t trustedCode(const py::object &format)
{
    if (py::isinstance<py::str>(format)) {
        // Maps names to codes; iff and lbm share code 5.
        static const std::pair<const char *, int32_t> names[] = {
            {"jng", 3},  {"iff", 5},  {"lbm", 5},  {"mng", 6},   {"pcd", 9},  {"faxg3", 27},
            {"exr", 29}, {"j2k", 30}, {"jp2", 31}, {"pict", 33}, {"raw", 34}, {"jxr", 36}};
        // Names are lowercased first, so 'EXR' gives 29. A name missing from the table raises
        // ValueError, while an integer passes to the SDK unchecked.
        std::string name = format.cast<std::string>();
        for (char &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto &[n, code] : names)
            if (name == n)
                return code;
        throw py::value_error("'" + name + "' is not a format read from trusted files only");
    }
    return format.cast<int32_t>();
}

void setTrustedLoadFormat(const py::object &format, bool enabled)
{
    if (!qxSetTrustedLoadFormat(trustedCode(format), enabled ? 1 : 0))
        throw SdkError{qxGetLastError(), "qxSetTrustedLoadFormat"};
}

} // namespace

void registerFiles(py::module_ &m)
{
    // Format codes exported as qx.FORMAT_*, for decode and encode.
    const std::pair<const char *, int32_t> formats[] = {
        {"FORMAT_BMP", 0},   {"FORMAT_JPEG", 2}, {"FORMAT_PGM", 11},
        {"FORMAT_PNG", 13},  {"FORMAT_PPM", 14}, {"FORMAT_TARGA", 17},
        {"FORMAT_TIFF", 18}, {"FORMAT_GIF", 25}, {"FORMAT_WEBP", 35}};
    for (const auto &[name, code] : formats)
        m.attr(name) = code;

    m.def("load", &load, py::arg("path"), py::arg("format") = py::none(), py::arg("flags") = 0,
          R"doc(Loads an image file: gray (binary when it holds only two levels), RGB or
RGBA.  format is a name ('png', 'jpeg', ...) or None to detect it; flags are
the codec's load flags.  Raises qx.Error (QX_ERR_LOAD_FAILED for a missing
or damaged file, QX_ERR_BAD_TYPE for an unknown format).)doc");
    m.def("decode", &decode, py::arg("data"), py::arg("format") = -1, py::arg("flags") = 0,
          "Decodes an image from bytes (any buffer); format -1 detects it.");
    m.def("set_load_limits", &setLoadLimits, py::arg("max_pixels") = 0, py::arg("max_bytes") = 0,
          R"doc(Sets the largest picture any load accepts, for the whole process: at most
max_pixels pixels and max_bytes bytes for the picture plus the decode's
whole-picture buffers.  0 restores a default (2**28 pixels, 1 GiB).  A
larger file raises qx.Error with QX_ERR_BAD_SIZE before anything is
decoded.)doc");
    m.def("load_limits", &loadLimits, "The load limits in force: (max_pixels, max_bytes).");
    m.def("set_trusted_load_format", &setTrustedLoadFormat, py::arg("format"),
          py::arg("enabled") = true,
          R"doc(Turns reading of a format that is read from trusted files only on or off
(process-wide): 'exr', 'j2k', 'jp2', 'raw', 'pict', 'iff'/'lbm', 'mng', 'jng',
'pcd', 'faxg3', 'jxr', or their format codes.  Their decoders are not
checked against damaged or hostile files, so they are off by default and a
load raises qx.Error (QX_ERR_LOAD_FAILED).  Other formats raise qx.Error
(QX_ERR_BAD_ARGUMENT); a name that is not a format raises ValueError.)doc");
    m.def(
        "trusted_load_format",
        [](const py::object &format) { return qxGetTrustedLoadFormat(trustedCode(format)) != 0; },
        py::arg("format"), "True when the trusted-only format is turned on.");
    // Fetches the Image class already registered on the module, so Image must be registered before
    // registerFiles runs; save and encode are then added to that class.
    py::class_<Image> cls = py::reinterpret_borrow<py::class_<Image>>(m.attr("Image"));
    cls.def("save", &save, py::arg("path"), py::arg("format") = py::none(), py::arg("flags") = 0,
            "Writes the image to a file; format None takes the file name's extension.");
    cls.def("encode", &encode, py::arg("format"), py::arg("flags") = 0,
            "The image encoded in a format (qx.FORMAT_PNG, ...) as bytes.");
}

} // namespace qxpy
