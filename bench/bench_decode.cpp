// bench_decode - decoding a 4000 x 3000 PNG and JPEG from memory into an
// image: qxLoadImageInMemory against OpenCV's imdecode (single-threaded);
// and loading 4000 x 3000 PNG, JPEG, BMP and TIFF files: qxLoadImage
// against OpenCV's imread (the files written once to the temporary folder,
// so both read them from the file cache).
// Both files are decoded by libpng and libjpeg straight into the image's
// rows.  Beside them: FreeImage's bare decode into its own bottom-up bitmap
// (the path other files take, which then copies the rows into the image:
// BM_RowReverseCopyNew times that copy into a new block, BM_RowReverseCopy
// into memory already touched), and libpng alone into memory already
// touched (BM_LibpngDecodePng), the codec's own time that bounds the PNG
// decode.
#include "ratio_main.h"

#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/porta.h>

#include <FreeImage.h>
#include <png.h>

#ifdef QX_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A photograph-like picture: smooth shading, a few edges and sensor noise,
// so that the encoders do realistic work.
QxImage *makePicture(int32_t type)
{
    QxImage *img = qxCreateImage(type, kWidth, kHeight);
    int bpp = type == QIT_RGB ? 3 : 1;
    std::mt19937 rng(42);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t *row = img->data.ptr + static_cast<int64_t>(y) * img->pitch;
        for (int x = 0; x < kWidth; ++x) {
            int base = (x / 7 + y / 5) % 160 + ((x / 400 + y / 300) % 2) * 60;
            for (int c = 0; c < bpp; ++c)
                row[x * bpp + c] =
                    static_cast<uint8_t>(base + c * 11 + static_cast<int>(rng() % 9));
        }
    }
    return img;
}

std::vector<uint8_t> encodeAs(int32_t type, int32_t format, int32_t flags)
{
    QxImage *img = makePicture(type);
    std::vector<uint8_t> out(static_cast<size_t>(img->size) + (1 << 20));
    int32_t n =
        qxExportImageToMemory(img, format, out.data(), static_cast<uint32_t>(out.size()), flags);
    qxDestroyImage(img);
    if (n <= 0) {
        std::fprintf(stderr, "encoding failed (%d)\n", qxGetLastError());
        std::exit(1);
    }
    out.resize(static_cast<size_t>(n));
    return out;
}

const std::vector<uint8_t> &pngRgb()
{
    static const std::vector<uint8_t> bytes = encodeAs(QIT_RGB, FIF_PNG, PNG_DEFAULT);
    return bytes;
}
const std::vector<uint8_t> &pngGray()
{
    static const std::vector<uint8_t> bytes = encodeAs(QIT_GRAY, FIF_PNG, PNG_DEFAULT);
    return bytes;
}
const std::vector<uint8_t> &jpegRgb()
{
    static const std::vector<uint8_t> bytes = encodeAs(QIT_RGB, FIF_JPEG, JPEG_QUALITYGOOD);
    return bytes;
}

void qxDecode(benchmark::State &state, const std::vector<uint8_t> &bytes, int32_t format,
              int32_t flags)
{
    for (auto _ : state) {
        QxImage *img =
            qxLoadImageInMemory(bytes.data(), static_cast<int32_t>(bytes.size()), format, flags);
        if (!img) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(img->data.ptr);
        qxDestroyImage(img);
    }
}

// A 4000 x 3000 colour file of the format, written once; removed at exit.
struct PictureFile {
    std::string path;
    explicit PictureFile(const std::vector<uint8_t> &bytes, const char *extension)
    {
        path = "/tmp/qx-bench-decode-" + std::to_string(getpid()) + "." + extension;
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
        std::fclose(f);
    }
    ~PictureFile() { std::remove(path.c_str()); }
};

const std::string &pngFile()
{
    static const PictureFile file(pngRgb(), "png");
    return file.path;
}
const std::string &jpegFile()
{
    static const PictureFile file(jpegRgb(), "jpg");
    return file.path;
}
const std::string &bmpFile()
{
    static const PictureFile file(encodeAs(QIT_RGB, FIF_BMP, BMP_DEFAULT), "bmp");
    return file.path;
}
// Uncompressed, strips of a few rows: the TIFF writers' usual layout.
const std::string &tiffFile()
{
    static const PictureFile file(encodeAs(QIT_RGB, FIF_TIFF, TIFF_NONE), "tif");
    return file.path;
}

void qxLoadFile(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        QxImage *img = qxLoadImage(path.c_str(), nullptr, 0);
        if (!img) {
            state.SkipWithError("load failed");
            return;
        }
        benchmark::DoNotOptimize(img->data.ptr);
        qxDestroyImage(img);
    }
}
void BM_QxLoadPngFile(benchmark::State &s)
{
    qxLoadFile(s, pngFile());
}
void BM_QxLoadJpegFile(benchmark::State &s)
{
    qxLoadFile(s, jpegFile());
}
void BM_QxLoadBmpFile(benchmark::State &s)
{
    qxLoadFile(s, bmpFile());
}
void BM_QxLoadTiffFile(benchmark::State &s)
{
    qxLoadFile(s, tiffFile());
}

// FreeImage alone: the bitmap stays bottom-up and is not copied.
void freeImageDecode(benchmark::State &state, const std::vector<uint8_t> &bytes,
                     FREE_IMAGE_FORMAT format, int flags)
{
    for (auto _ : state) {
        FIMEMORY *mem = FreeImage_OpenMemory(const_cast<BYTE *>(bytes.data()),
                                             static_cast<DWORD>(bytes.size()));
        FIBITMAP *bmp = FreeImage_LoadFromMemory(format, mem, flags);
        benchmark::DoNotOptimize(FreeImage_GetBits(bmp));
        FreeImage_Unload(bmp);
        FreeImage_CloseMemory(mem);
    }
}

void BM_QxDecodePng(benchmark::State &s)
{
    qxDecode(s, pngRgb(), FIF_PNG, 0);
}
void BM_FreeImageDecodePng(benchmark::State &s)
{
    freeImageDecode(s, pngRgb(), FIF_PNG, 0);
}
void BM_QxDecodePngGray(benchmark::State &s)
{
    qxDecode(s, pngGray(), FIF_PNG, 0);
}
void BM_FreeImageDecodePngGray(benchmark::State &s)
{
    freeImageDecode(s, pngGray(), FIF_PNG, 0);
}
void BM_QxDecodeJpeg(benchmark::State &s)
{
    qxDecode(s, jpegRgb(), FIF_JPEG, 0);
}
void BM_FreeImageDecodeJpeg(benchmark::State &s)
{
    freeImageDecode(s, jpegRgb(), FIF_JPEG, 0);
}
// Exact (islow) DCT, as OpenCV decodes.
void BM_QxDecodeJpegAccurate(benchmark::State &s)
{
    qxDecode(s, jpegRgb(), FIF_JPEG, JPEG_ACCURATE);
}
// Format detection from the bytes on top of the decode.
void BM_QxDecodePngDetect(benchmark::State &s)
{
    qxDecode(s, pngRgb(), -1, 0);
}

// libpng alone, blue first as the image stores it, into a buffer reused
// from one decode to the next.
struct PngBytes {
    const uint8_t *data;
    size_t size, pos;
};

void readPngBytes(png_structp png, png_bytep out, size_t count)
{
    auto *in = static_cast<PngBytes *>(png_get_io_ptr(png));
    if (count > in->size - in->pos)
        png_error(png, "read past the end");
    std::memcpy(out, in->data + in->pos, count);
    in->pos += count;
}

void BM_LibpngDecodePng(benchmark::State &state)
{
    const std::vector<uint8_t> &bytes = pngRgb();
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * 3 * kHeight);
    for (auto _ : state) {
        PngBytes in{bytes.data(), bytes.size(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("decode failed");
            return;
        }
        png_set_read_fn(png, &in, readPngBytes);
        png_read_info(png, info);
        png_set_bgr(png);
        png_read_update_info(png, info);
        for (int y = 0; y < kHeight; ++y)
            png_read_row(png, pixels.data() + static_cast<size_t>(y) * kWidth * 3, nullptr);
        png_read_end(png, info);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

// The image layer's copy of a FreeImage bitmap: the rows of a 4000 x 3000
// RGB picture copied in reverse order.
void BM_RowReverseCopy(benchmark::State &state)
{
    const size_t pitch = kWidth * 3;
    std::vector<uint8_t> src(pitch * kHeight, 7), dst(pitch * kHeight);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(dst.data() + y * pitch, src.data() + (kHeight - 1 - y) * pitch, pitch);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

// The same copy into a block allocated for it, as a new image is: the
// first touch of fresh pages is part of the cost.
void rowReverseIntoNew(benchmark::State &state, size_t pitch)
{
    std::vector<uint8_t> src(pitch * kHeight, 7);
    for (auto _ : state) {
        auto *dst = static_cast<uint8_t *>(std::malloc(pitch * kHeight));
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(dst + y * pitch, src.data() + (kHeight - 1 - y) * pitch, pitch);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
        std::free(dst);
    }
}
void BM_RowReverseCopyNew(benchmark::State &s)
{
    rowReverseIntoNew(s, kWidth * 3);
}
void BM_RowReverseCopyNewGray(benchmark::State &s)
{
    rowReverseIntoNew(s, kWidth);
}

#ifdef QX_BENCH_OPENCV
void cvDecode(benchmark::State &state, const std::vector<uint8_t> &bytes, int flags)
{
    cv::setNumThreads(1);
    cv::Mat buf(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<uint8_t *>(bytes.data()));
    for (auto _ : state) {
        cv::Mat img = cv::imdecode(buf, flags);
        if (img.empty()) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(img.data);
    }
}
void BM_CvDecodePng(benchmark::State &s)
{
    cvDecode(s, pngRgb(), cv::IMREAD_COLOR);
}
void BM_CvDecodePngGray(benchmark::State &s)
{
    cvDecode(s, pngGray(), cv::IMREAD_GRAYSCALE);
}
void BM_CvDecodeJpeg(benchmark::State &s)
{
    cvDecode(s, jpegRgb(), cv::IMREAD_COLOR);
}
void cvRead(benchmark::State &state, const std::string &path)
{
    cv::setNumThreads(1);
    for (auto _ : state) {
        cv::Mat img = cv::imread(path, cv::IMREAD_UNCHANGED);
        if (img.empty()) {
            state.SkipWithError("imread failed");
            return;
        }
        benchmark::DoNotOptimize(img.data);
    }
}
void BM_CvReadPngFile(benchmark::State &s)
{
    cvRead(s, pngFile());
}
void BM_CvReadJpegFile(benchmark::State &s)
{
    cvRead(s, jpegFile());
}
void BM_CvReadBmpFile(benchmark::State &s)
{
    cvRead(s, bmpFile());
}
void BM_CvReadTiffFile(benchmark::State &s)
{
    cvRead(s, tiffFile());
}
#endif

} // namespace

BENCHMARK(BM_QxDecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxDecodePngDetect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeImageDecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngDecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxDecodePngGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeImageDecodePngGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxDecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxDecodeJpegAccurate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeImageDecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxLoadPngFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxLoadJpegFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxLoadBmpFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxLoadTiffFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowReverseCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowReverseCopyNew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowReverseCopyNewGray)->Unit(benchmark::kMillisecond);
#ifdef QX_BENCH_OPENCV
BENCHMARK(BM_CvDecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvDecodePngGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvDecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvReadPngFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvReadJpegFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvReadBmpFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvReadTiffFile)->Unit(benchmark::kMillisecond);
#endif

static const qxbench::Pair kPairs[] = {
    {"BM_QxDecodePng", "BM_CvDecodePng"},
    {"BM_QxDecodePng", "BM_FreeImageDecodePng"},
    {"BM_QxDecodePng", "BM_LibpngDecodePng"},
    {"BM_LibpngDecodePng", "BM_CvDecodePng"},
    {"BM_QxDecodePngDetect", "BM_CvDecodePng"},
    {"BM_QxDecodePngGray", "BM_CvDecodePngGray"},
    {"BM_QxDecodePngGray", "BM_FreeImageDecodePngGray"},
    {"BM_QxDecodeJpeg", "BM_CvDecodeJpeg"},
    {"BM_QxDecodeJpeg", "BM_FreeImageDecodeJpeg"},
    {"BM_QxDecodeJpegAccurate", "BM_CvDecodeJpeg"},
    {"BM_QxLoadPngFile", "BM_CvReadPngFile"},
    {"BM_QxLoadJpegFile", "BM_CvReadJpegFile"},
    {"BM_QxLoadBmpFile", "BM_CvReadBmpFile"},
    {"BM_QxLoadTiffFile", "BM_CvReadTiffFile"},
};
QX_BENCH_MAIN(kPairs)
