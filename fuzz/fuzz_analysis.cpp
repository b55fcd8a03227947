// API-level stress of the image analysis: the input bytes are decoded into a
// binary (and a gray) image and a sequence of calls of the outline tracer,
// contour, label, measure and blob functions with arbitrary arguments.
// Images are views of exactly sized heap blocks (unpadded rows or a pitch
// larger than the width), so any read past the pixels is caught.
#include <qx/blob.h>
#include <qx/colx.h>
#include <qx/kernx.h>
#include <qx/pixo.h>
#include <qx/survo.h>
#include <qx/tablo.h>
#include <qx/tally.h>
#include <qx/veil.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_bytes.h"

namespace {

using qxfuzz::Bytes;

// A one-byte image record viewing a heap block of exactly pitch * height.
struct View {
    // The image record handed to the library. Its header comes from a probe image of the requested
    // type; the constructor then overwrites the data pointer, pitch, size and dimensions so that
    // the record describes this View's own block.
    QxImage img{};
    std::vector<uint8_t> *unused = nullptr;
    // Heap block of exactly pitch * height bytes, owned by this View and freed in the destructor.
    uint8_t *block = nullptr;
    // Every choice reads from in, so once the input runs out each u8() gives zero and picks the
    // first case of each switch. For example, exhausted input gives w = h = 1, no padding and fill
    // 0, which is a 1x1 image whose single byte is 0.
    View(Bytes &in, int32_t type)
    {
        int32_t w, h;
        // Four size shapes: tiny (up to 4x4), one pixel wide and up to 256 tall, up to 128x64, and
        // up to 32x32.
        switch (in.u8() & 3) {
        case 0:
            w = 1 + (in.u8() & 3);
            h = 1 + (in.u8() & 3);
            break; // tiny
        case 1:
            w = 1;
            // A single column of 1..256 rows; an odd byte swaps it into a single row.
            h = 1 + in.u8();
            if (in.u8() & 1)
                std::swap(w, h);
            break;
        case 2:
            w = 1 + (in.u8() & 127);
            h = 1 + (in.u8() & 63);
            break;
        default:
            w = 1 + (in.u8() & 31);
            h = 1 + (in.u8() & 31);
            break;
        }
        // Bytes per pixel: 3 for RGB, 4 for RGBA and 1 for any other type, so the binary and gray
        // views use one byte per pixel.
        const int32_t bpp = type == QIT_RGB ? 3 : type == QIT_RGBA ? 4 : 1;
        // The pitch is the packed row length, or, when an odd byte says so, that plus 0..7 spare
        // bytes. For example, an RGB image 5 wide with a spare count of 6 gets 15 + 6 = 21.
        int32_t pitch = w * bpp + ((in.u8() & 1) ? int32_t(in.u8() & 7) : 0);
        // The probe exists only to copy a real header of this type. If creating it fails, img
        // keeps its zeroed fields, apart from the ones that are set below.
        QxImage *probe = qxCreateImageE1(type, w, h, 1);
        if (probe) {
            img = *probe;
            qxDestroyImage(probe);
        }
        // Computed in size_t with no slack, so the last row ends exactly at the end of the block.
        size_t size = size_t(pitch) * size_t(h);
        block = static_cast<uint8_t *>(std::malloc(size));
        // One pattern is chosen for the whole block, and it fills the padding bytes as well as the
        // pixels.
        uint8_t fill = in.u8();
        for (size_t i = 0; i < size; ++i) {
            uint8_t b;
            switch (fill & 3) {
            case 0: b = uint8_t(in.u8() & 1); break;        // binary
            case 1: b = 1; break;                           // full
            case 2: b = in.u8(); break;                     // any value
            default: b = (in.u8() % 5 == 0) ? 0 : 1; break; // mostly set
            }
            block[i] = b;
        }
        img.data.ptr = block;
        img.pitch = pitch;
        img.width = w;
        img.height = h;
        img.size = int64_t(size);
        // The block belongs to this View and is released by the destructor. The record itself is
        // given only the virtual flag and a null heap.
        img.bVirtual = 1;
        img.pHeap = nullptr;
    }
    ~View() { std::free(block); }
    // Copying is deleted because two Views would then free the same block.
    View(const View &) = delete;
    View &operator=(const View &) = delete;
};

// Matches the void(void *) recycler signature, so blobs() can give an output sequence a recycler
// that destroys each blob leaving it.
void destroyBlob(void *blob)
{
    qxDestroyBlob(static_cast<QxBlob *>(blob));
}

// Calls each contour getter on every item of seq and skips null items. The only checked rule is
// that a clone reports the same size as its source.
void checkContours(QxSequence *seq)
{
    int32_t n = qsqGetCount(seq);
    for (int32_t i = 0; i < n; ++i) {
        auto *c = static_cast<QxContour *>(qsqGetItemValue_(seq, i));
        if (!c)
            continue;
        // The powers of two from 1 to 32, one at a time, and then the value 3.
        for (int32_t f : {1, 2, 4, 8, 16, 32, 3})
            (void)qxGetContourFeature(c, f);
        (void)qxGetContourCircular(c);
        (void)qxGetContourRect(c);
        // The four corners of the bounding box are written into the local array.
        __qx_box2d_ box = qxGetContourBoundBox(c);
        __qx_point_f_ corners[4];
        qxBoxVertex(&box, corners);
        // A clone that exists must report the same size as its source; otherwise the run traps.
        QxContour *copy = qxCloneContour(c);
        if (copy && qxGetContourSize(copy) != qxGetContourSize(c))
            __builtin_trap();
        qxDestroyContour(copy);
        (void)qxGetContourDataAt(c, 0);
        (void)qxGetContourCountAt(c, 1);
    }
}

// b may be null here, because it can come from a failed transform or from a list item. Every
// getter is therefore called with it as it is, and only the hit test's coordinates guard against
// dereferencing null.
void blobFeatures(QxBlob *b, const QxImage *gray)
{
    (void)qxbGetArea(b);
    (void)qxbGetCentroid(b);
    (void)qxbGetBoundBox(b);
    (void)qxbGetRect(b);
    (void)qxbGetCircular(b);
    (void)qxbGetPerimeter(b);
    (void)qxbGetSlope(b);
    // A spread of part codes from 0 to 15, not every value in that range.
    for (int32_t part : {0, 1, 2, 3, 4, 6, 8, 9, 12, 15})
        (void)qxbGetDensity(b, part, nullptr);
    double avg = 0, var = 0;
    (void)qxbGetSummaryF64(b, gray, &avg, &var);
    (void)qxbGetSummary(b, gray, &avg, &var);
    (void)qxbGetAverage(b, gray, &var);
    (void)qxbGetVariance(b, gray);
    (void)qxbGetStrength(b, gray);
    (void)qxbGetStrength(b, nullptr);
    (void)qxbHitTest(b, b ? b->leftTop.x : 0, b ? b->leftTop.y : 0);
    (void)qxbHitTest(b, INT32_MAX, INT32_MIN);
    int32_t count = 0;
    // Reading the last returned point makes a point array shorter than the reported count show up
    // as an out-of-bounds read.
    __qx_point_ *pts = qxbGetClusterData(b, &count);
    if (pts && count > 0)
        (void)pts[count - 1];
    // The first call passes no buffer and gives the edge count. The second offers room for at most
    // 3 points and traps if it claims to have written more. For example, 7 edges give a buffer of
    // 3, and the return value must then be 3 or less.
    int32_t edges = qxbGetEdges(b, nullptr, 0);
    if (edges > 0) {
        std::vector<__qx_point_> buf(size_t(edges > 3 ? 3 : edges));
        if (qxbGetEdges(b, buf.data(), int32_t(buf.size())) > int32_t(buf.size()))
            __builtin_trap();
    }
    // With a null destination each transform allocates its own result, which is destroyed at once.
    QxImage *img = qxTransformToImage(b, nullptr);
    qxDestroyImage(img);
    QxMask *mask = qxTransformToMask(b, nullptr);
    qxDestroyMask(mask);
    // Given destinations of other types and sizes.
    static const int32_t kTypes[] = {QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA};
    // Each destination type gets a fresh 3x5 image. The call must return that same image, and when
    // the blob holds data (pDataHandler is set) the image must have been resized to the blob's
    // width and height.
    for (int32_t t : kTypes) {
        QxImage *dst = qxCreateImage(t, 3, 5);
        if (dst) {
            QxImage *got = qxTransformToImage(b, dst);
            if (got != dst)
                __builtin_trap();
            if (b && b->pDataHandler && (dst->width != b->width || dst->height != b->height))
                __builtin_trap();
        }
        qxDestroyImage(dst);
    }
    // An image from qxCreateImageE2 and a mask from qxCreateMask are passed as destinations, and
    // each call must return exactly the object it was given.
    QxImage *ext = qxCreateImageE2(4, 4, 16);
    if (ext && qxTransformToImage(b, ext) != ext)
        __builtin_trap();
    qxDestroyImage(ext);
    QxMask *given = qxCreateMask(1, 4, 3);
    if (given && qxTransformToMask(b, given) != given)
        __builtin_trap();
    qxDestroyMask(given);
    // The blob is cloned into a new blob and measured against its own copy. The distance mode
    // comes from area % 4, so an area of 10 gives mode 2.
    QxBlob *copy = qxbClone(b, nullptr);
    if (copy)
        (void)qxbDistance(b, copy, int32_t(qxbGetArea(b) % 4));
    qxDestroyBlob(copy);
}

// Measures at most the first eight blobs and, when there are at least two, the distance between
// the first two in modes 0..3. The list is then released here, so callers pass a list they have
// just made and do not touch it again.
void blobList(QxSequence *list, const QxImage *gray)
{
    int32_t n = qsqGetCount(list);
    for (int32_t i = 0; i < n && i < 8; ++i)
        blobFeatures(static_cast<QxBlob *>(qsqGetItemValue_(list, i)), gray);
    if (n >= 2)
        for (int32_t t = 0; t < 4; ++t)
            (void)qxbDistance(static_cast<QxBlob *>(qsqGetItemValue_(list, 0)),
                              static_cast<QxBlob *>(qsqGetItemValue_(list, 1)), t);
    qxReleaseBlobList(&list);
}

// Traces outline chains into a sequence and checks how much the sequence grew. When primed, one
// null value sits in front. A non-negative result must equal the number of added items, and a
// negative result must leave the sequence as it was. The leading null is taken off first, and
// draining then stops at the first null value.
void traceChains(const QxImage *bin, Bytes &in)
{
    QxSequence *seq = qxCreateSequence(nullptr);
    // A sequence that already holds values keeps them in front.
    const bool primed = in.u8() & 1;
    if (primed)
        qsqAddLast_(seq, nullptr);
    // Flag 0..2, mode 0..6 and parameter 0..15.
    int32_t flag = int32_t(in.u8() % 3);
    int32_t mode = int32_t(in.u8() % 7);
    int32_t param = int32_t(in.u8() & 15);
    int32_t got = iqxGetContourChain(bin, flag, mode, param, seq);
    if (got >= 0 && got + int32_t(primed) != qsqGetCount(seq))
        __builtin_trap();
    if (got < 0 && qsqGetCount(seq) != int32_t(primed))
        __builtin_trap();
    if (primed && qsqRemoveFirst_(seq) != nullptr)
        __builtin_trap();
    void *value;
    while ((value = qsqRemoveFirst_(seq)) != nullptr) {
        auto *d = static_cast<QxGccDescriptor *>(value);
        // Every descriptor must hold at least one point.
        if (d->count < 1)
            __builtin_trap();
        for (int32_t i = 0; i < d->count; ++i) {
            __qx_point_ p = d->pPoints[i];
            // Coordinates may reach width and height inclusive, that is, the far edge of the pixel
            // grid. Anything beyond that, or negative, traps.
            if (p.x < 0 || p.y < 0 || p.x > bin->width || p.y > bin->height)
                __builtin_trap();
        }
        (void)iqxGetBoundBoxE2(d->pPoints, d->count);
        __qx_box2d_ e;
        (void)iqxFitEllipseE1(d->pPoints, d->count, int32_t(in.u8() & 3), &e);
        // Each descriptor is released once, after its points have been measured and fitted.
        iqxReleaseGccDescriptor(d);
    }
    qxDestroySequence(seq);
}

// Builds label data from the binary image in three forms: a plain matrix, a matrix with a reported
// count, and a linked node list whose length is checked.
void labels(const QxImage *bin, Bytes &in)
{
    int32_t maxLabel = 0, count = 0;
    QxMatrix *m = qxConvertBinToLabel(bin, &maxLabel);
    qxDestroyMatrix(m);
    m = qxConvertBinToLabelE2(bin, in.u8() & 1, &count);
    if (m) {
        // out must hold the whole component (a stated precondition).
        int32_t size = bin->width * bin->height;
        std::vector<__qx_point_> out(static_cast<size_t>(size));
        // First with arbitrary, possibly extreme, arguments from arg() and then with small ones
        // (0..39, 0..39, 0..3). Either way the returned count must not exceed the buffer.
        int32_t got = qxPickLabels(m, in.arg(), in.arg(), in.arg(), out.data(), size);
        if (got > size)
            __builtin_trap();
        got = qxPickLabels(m, int32_t(in.u8() % 40), int32_t(in.u8() % 40), int32_t(in.u8() % 4),
                           out.data(), size);
        if (got > size)
            __builtin_trap();
    }
    qxDestroyMatrix(m);
    // The node list must have exactly as many nodes as the reported count, and each node's last
    // point is read to probe the length of its array.
    QxLabelNode *list = qxConvertBinToLabelE1(bin, in.u8() & 1, &count);
    int32_t nodes = 0;
    for (QxLabelNode *node = list; node; node = node->next) {
        ++nodes;
        if (node->count > 0)
            (void)node->pPtArr[node->count - 1];
    }
    if (list && nodes != count)
        __builtin_trap();
    qxDestroyLabelList(list);
}

// Runs each whole-image measurement on the binary view, the gray view and a fresh colour view,
// with the optional mask. Each buffer-filling call must return no more than the capacity it was
// given.
void measures(View &bin, const QxImage *gray, const QxMatrix *mask, Bytes &in)
{
    const QxImage *img = &bin.img;
    // Builds an RGB or RGBA view from the next bytes. Its block is freed when the function
    // returns.
    View colour(in, (in.u8() & 1) ? QIT_RGB : QIT_RGBA);
    (void)qxGetLum(&colour.img);
    for (const QxImage *im : {img, gray, static_cast<const QxImage *>(&colour.img)}) {
        (void)qxSummary(im, mask);
        // The rectangle's four values may be extremes such as INT32_MIN or INT32_MAX.
        __qx_rect r{in.arg(), in.arg(), in.arg(), in.arg()};
        (void)qxSummaryE1(im, r);
        (void)qxSummaryF64(im, mask);
        (void)qxAverage(im, mask);
        (void)qxVariance(im, mask);
        double prof[3];
        (void)qxProfile(im, mask, prof, int32_t(in.u8() % 4));
        (void)qxCountPixels(im, mask);
        int32_t pos[2];
        (void)qxFindPolar(im, mask, pos, in.u8() & 1);
        (void)qxGetClearness(im);
        // Histogram capacity 0..1099. The vector holds one extra slot, but the count returned must
        // not exceed cap.
        int32_t cap = int32_t(in.u16() % 1100);
        std::vector<int32_t> hist(size_t(cap) + 1);
        if (qxHistogram(im, mask, hist.data(), cap) > cap)
            __builtin_trap();
        int32_t dir = int32_t(in.u8() % 4);
        // Projection capacity 0..499, shared by the integer and the double projection.
        cap = int32_t(in.u16() % 500);
        std::vector<int32_t> proj(size_t(cap) + 1);
        if (qxProject(im, mask, dir, proj.data(), cap) > cap)
            __builtin_trap();
        std::vector<double> projd(size_t(cap) + 1);
        if (qxProjectE1(im, mask, dir, projd.data(), cap) > cap)
            __builtin_trap();
        // The first call creates the bank and the following calls reuse it. The results of the
        // profile and projection calls replace bank only when they are non-null, so a failing call
        // still leaves a bank to destroy.
        QxReadingBank *bank = qxSummaryEx(im, mask, nullptr);
        bank = qxAverageEx(im, mask, bank);
        bank = qxVarianceEx(im, mask, bank);
        bank = qxCountPixelsEx(im, mask, bank);
        bank = qxHistogramEx(im, mask, bank);
        QxReadingBank *b2 = qxProfileEx(im, mask, bank);
        if (b2)
            bank = b2;
        b2 = qxProjectEx(im, mask, dir, bank);
        if (b2)
            bank = b2;
        qxDestroyReadingBank(bank);
        (void)qxArea(im, mask);
        (void)qxPerimeter(im, mask);
        (void)qxDensity(im, mask, int32_t(in.u8() % 16));
        (void)qxGetBoundRect(im, mask);
        // Capacity ranges from -2 to 37. A capacity of zero or less is passed with a null buffer,
        // and only a positive one is checked.
        int32_t cap2 = int32_t(in.u8() % 40) - 2;
        std::vector<__qx_point_> pts(size_t(cap2 > 0 ? cap2 : 1));
        int32_t got = qxRetrievePosArray(im, cap2 > 0 ? pts.data() : nullptr, cap2);
        if (cap2 > 0 && got > cap2)
            __builtin_trap();
    }
    // Pixel value 0..2, used by the four shape measurements that follow.
    int32_t value = int32_t(in.u8() % 3);
    (void)qxCentroid(img, value);
    (void)qxSlope(img, value);
    (void)qxCircular(img, value);
    (void)qxGetBoundBox(img, value);
    // The second moment call passes null for m01.
    double m00, m01, m10;
    (void)iqxCalcMoment(img, &m00, &m01, &m10);
    (void)iqxCalcMoment(gray, &m00, nullptr, &m10);
}

// Finds contours with a method from -1..10, retrieval flag 0 or 0x10000, parameter 0..7 and a keep
// count from -1..4. The contours are checked before and after choosing among them, and then
// released.
void contours(View &bin, Bytes &in)
{
    int32_t method = int32_t(in.u8() % 12) - 1;
    int32_t retrieval = (in.u8() & 1) ? 0x10000 : 0;
    int32_t param = int32_t(in.u8() & 7);
    int32_t keep = int32_t(in.u8() % 6) - 1;
    QxSequence *seq = qxFindContours(&bin.img, method, retrieval, param, keep);
    checkContours(seq);
    (void)qxChooseContours(seq, int32_t(in.u8() % 5) - 1, int32_t(in.u8() % 4));
    checkContours(seq);
    qxReleaseContours(&seq);
}

void blobs(View &bin, const QxImage *gray, Bytes &in)
{
    const QxImage *img = &bin.img;
    // Raw and cluster blobs from the same image. Either may be null, and blobFeatures still runs
    // on it.
    QxBlob *raw = qxTransToRawBlob(img, nullptr);
    blobFeatures(raw, gray);
    QxBlob *cl = qxTransToClusterBlob(img, raw ? nullptr : nullptr);
    blobFeatures(cl, gray);
    if (raw && cl) {
        for (int32_t t = 0; t < 4; ++t)
            (void)qxbDistance(raw, cl, t);
        QxBlob *c2 = qxbClone(cl, raw); // raw is cleared and refilled
        if (c2 != raw)
            __builtin_trap();
    }
    // Refilling blobs that already hold data of another kind.
    if (raw && cl) {
        // A null result is allowed, but a non-null one must be the blob that was passed in.
        QxBlob *again = qxTransToRawBlob(img, cl);
        if (again && again != cl)
            __builtin_trap();
        again = qxTransToClusterBlob(img, raw);
        if (again && again != raw)
            __builtin_trap();
        blobFeatures(raw, gray);
        blobFeatures(cl, gray);
        // Measured again after clearing, to exercise an empty blob.
        qxbClear(raw);
        blobFeatures(raw, gray);
    }
    qxDestroyBlob(raw);
    qxDestroyBlob(cl);
    // Each kind is created and destroyed at once.
    for (int32_t kind : {0, 3, 1})
        qxDestroyBlob(qxCreateBlobEx(img, kind));
    // Each list is handed straight to blobList, which releases it.
    blobList(qxTransToRawList(img, in.u8() & 1, in.u8() % 4), gray);
    blobList(qxTransToClusterList(img, in.u8() & 1, int32_t(in.u8() % 14) - 2), gray);
    blobList(qxTransToContourList(img, int32_t(in.u8() % 12) - 1, (in.u8() & 1) ? 0x10000 : 0,
                                  int32_t(in.u8() & 7)),
             gray);
    blobList(qxTransToContourListE1(img, int32_t(in.u8() % 12) - 1, (in.u8() & 1) ? 0x10000 : 0,
                                    int32_t(in.u8() % 5) - 1),
             gray);
    QxBlob *cb = qxTransToContourBlob(img, int32_t(in.u8() % 12) - 1, nullptr);
    blobFeatures(cb, gray);
    qxDestroyBlob(cb);

    // The output list may have a recycler that destroys what leaves it.
    QxSequence *out = qxCreateSequence((in.u8() & 1) ? destroyBlob : nullptr);
    // maxCount ranges from -1 to 3. All three calls add to the same out, so the bound checked
    // below covers their combined total, and only when maxCount is 1 or more.
    int32_t maxCount = int32_t(in.u8() % 5) - 1;
    (void)qxTransToRawBlobE1(img, maxCount, out);
    (void)qxTransToClusterBlobE1(img, maxCount, out);
    (void)qxTransToContourBlobE1(img, maxCount, int32_t(in.u8() % 12) - 1,
                                 (in.u8() & 1) ? 0x10000 : 0, out);
    if (maxCount >= 1 && qsqGetCount(out) > maxCount)
        __builtin_trap();
    blobList(out, gray);
}

// Works on a clone, because these measures may clear frame objects in the image itself. If the
// clone fails, nothing is measured.
void boxes(const QxImage *bin, Bytes &in)
{
    // Measures that may clear frame objects in the image itself.
    QxImage *copy = qxiClone(bin, nullptr);
    if (!copy)
        return;
    (void)qxGetBoundBoxE1(copy, int32_t(in.u8() % 3), in.u8() & 1);
    __qx_box2d_ e;
    double a, b, c;
    (void)qxFitEllipse(copy, &e, &a, &b, &c);
    qxDestroyImage(copy);
}

void points(Bytes &in)
{
    // Point count 0..11. The vector keeps one more slot so that data() is non-null even when n is
    // 0.
    int32_t n = int32_t(in.u8() % 12);
    std::vector<__qx_point_> pts(size_t(n) + 1);
    // Kind picks one of four point patterns: small coordinates, extremes from arg(), all
    // coincident, or collinear.
    int32_t kind = in.u8() & 3;
    for (int32_t i = 0; i < n; ++i) {
        switch (kind) {
        case 0: pts[size_t(i)] = {int32_t(in.u8() % 5), int32_t(in.u8() % 5)}; break;
        case 1: pts[size_t(i)] = {in.arg(), in.arg()}; break; // extremes
        case 2: pts[size_t(i)] = {7, 7}; break;               // coincident
        default: pts[size_t(i)] = {i, 2 * i}; break;          // collinear
        }
    }
    (void)iqxGetBoundBoxE2(pts.data(), n);
    (void)iqxGetBoundBoxE2(pts.data(), -n);
    __qx_box2d_ e;
    // Ellipse fitting in each of modes 0..3 over the same points.
    for (int32_t mode = 0; mode < 4; ++mode)
        (void)iqxFitEllipseE1(pts.data(), n, mode, &e);
}

} // namespace

// Builds the binary, gray and mask views first, in a fixed order, from the leading bytes. Then it
// runs one step per selector byte until the input is used up. The selector itself consumes a byte,
// so in.n falls on every pass and the loop ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    View bin(in, QIT_BIN);
    View gray(in, QIT_GRAY);
    View maskView(in, QIT_GRAY);
    // When chosen, the third view's image record is passed wherever a QxMatrix mask is expected.
    const QxMatrix *mask =
        (in.u8() & 1) ? reinterpret_cast<const QxMatrix *>(&maskView.img) : nullptr;
    while (in.n) {
        switch (in.u8() % 8) {
        case 0: traceChains(&bin.img, in); break;
        case 1: contours(bin, in); break;
        case 2: labels(&bin.img, in); break;
        case 3: measures(bin, &gray.img, mask, in); break;
        case 4: blobs(bin, &gray.img, in); break;
        case 5: boxes(&bin.img, in); break;
        case 6: points(in); break;
        // Overwrites one byte of the binary block with any value, not only 0 or 1; later steps see
        // the change. For example, a block of 20 bytes and a u16 value of 1000 give index 1000 %
        // 20 = 0.
        default: bin.block[in.u16() % size_t(bin.img.size)] = in.u8(); break;
        }
    }
    return 0;
}
