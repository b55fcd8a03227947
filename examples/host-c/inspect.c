/* qxhost - a small C99 host of the qx SDK: the typical inspection of one
 * picture, printed as one CSV line of features per blob.
 *
 *   qxhost [picture [threshold [min-area]]]
 *
 * Load the picture, cast it to gray, mark the gray values at or above the
 * threshold (Otsu's level when none is given or it is negative) in a mask,
 * turn the mask into a binary image, label it into raw blobs (8-connected,
 * at least min-area pixels, 20 by default) and measure every blob.  The
 * Python example (examples/host-python/inspect_picture.py) prints the same
 * table, number for number.
 *
 * Floats are printed with 9 significant digits and doubles with 17, enough
 * to give back the exact value, so two tables agree only when every
 * feature does.  Exit status: 0 on success, 1 when the picture cannot be
 * read or a step runs out of memory, 2 for a bad command line. */
#include <qx/blob.h>
#include <qx/colx.h>
#include <qx/envo.h>
#include <qx/geon.h>
#include <qx/pixo.h>
#include <qx/porta.h>
#include <qx/veil.h>

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

/* Otsu's level of the gray values, as the first level of the bright class;
 * -1 when memory runs out. */
static int otsuThreshold(const QxImage *gray)
{
    const int64_t count = (int64_t)gray->width * gray->height;
    if (count > INT32_MAX)
        return -1;
    uint32_t *values = malloc((size_t)count * sizeof *values);
    if (!values)
        return -1;
    int64_t n = 0;
    for (int32_t y = 0; y < gray->height; ++y)
        for (int32_t x = 0; x < gray->width; ++x)
            values[n++] = gray->data.ptr[(int64_t)y * gray->pitch + x];
    const int level = qxCalcOtsu(255, values, (int32_t)count);
    free(values);
    return level + 1;
}

/* Gray values at or above threshold as a new binary image, or null. */
static QxImage *binarize(const QxImage *gray, int threshold)
{
    QxMask *mask = qmkDeriveMaskEx(gray, (uint32_t)threshold, 1, NULL);
    QxImage *binary = mask ? qmkDeriveImage(mask) : NULL;
    qxDestroyMask(mask);
    return binary;
}

static void printHeader(void)
{
    printf("blob,area,centroid_x,centroid_y,left,top,width,height,rect_right,rect_bottom,"
           "perimeter,circularity,slope,density,box_cx,box_cy,box_width,box_height,"
           "box_angle,gray_sum,gray_mean,gray_std,strength\n");
}

static void printBlob(int number, const QxBlob *blob, const QxImage *gray)
{
    const __qx_point_f_ c = qxbGetCentroid(blob);
    const __qx_point_ offset = qxbGetOffset(blob);
    const __qx_rect rect = qxbGetRect(blob);
    const __qx_box2d_ box = qxbGetBoundBox(blob);
    double mean = 0.0, deviation = 0.0;
    const double sum = qxbGetSummaryF64(blob, gray, &mean, &deviation);
    printf("%d,%u,%.9g,%.9g,%d,%d,%d,%d,%d,%d,%d,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,"
           "%.17g,%.17g,%.17g,%.17g,%.17g\n",
           number, (unsigned)qxbGetArea(blob), c.x, c.y, (int)offset.x, (int)offset.y,
           (int)qxbGetWidth(blob), (int)qxbGetHeight(blob), (int)rect.right, (int)rect.bottom,
           (int)qxbGetPerimeter(blob), qxbGetCircular(blob), qxbGetSlope(blob),
           qxbGetDensity(blob, 0, NULL), box.cx, box.cy, box.width, box.height, box.angle, sum,
           mean, deviation, qxbGetStrength(blob, gray));
}

/* A whole number in [low, high] from text, or 0. */
static int parseNumber(const char *text, long low, long high, long *value)
{
    char *end = NULL;
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (errno || end == text || *end || v < low || v > high)
        return 0;
    *value = v;
    return 1;
}

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "parts.png";
    long threshold = -1, minArea = 20;
    if (argc > 4 || (argc > 2 && !parseNumber(argv[2], -1, 255, &threshold)) ||
        (argc > 3 && !parseNumber(argv[3], 0, INT32_MAX, &minArea))) {
        fprintf(stderr, "usage: qxhost [picture [threshold -1..255 [min-area]]]\n");
        return 2;
    }

    QxImage *gray = qxLoadImage(path, NULL, 0);
    if (!gray) {
        const int32_t code = qxGetLastError();
        fprintf(stderr, "qxhost: cannot read '%s' (error %d: %s)\n", path, (int)code,
                qxGetErrorMessage(code));
        return 1;
    }
    int status = 1;
    QxImage *binary = NULL;
    QxSequence *blobs = NULL;
    qxeSetLastError(QX_ERR_NONE);
    if (qxiCast(gray, QIT_GRAY)) {
        const int level = threshold >= 0 ? (int)threshold : otsuThreshold(gray);
        binary = level >= 0 ? binarize(gray, level) : NULL;
    }
    if (binary) {
        /* Null means no blob at all: an empty table. */
        blobs = qxTransToRawList(binary, 1, (uint32_t)minArea);
        printHeader();
        QxSequenceReader reader;
        void *value = NULL;
        int number = 0;
        if (blobs && qxdBeginRead_(blobs, &reader, 0)) {
            while (qsqReadNext_(&reader, &value))
                printBlob(++number, (const QxBlob *)value, gray);
            qxdEndRead_(blobs, &reader);
        }
        status = 0;
    } else {
        /* The libraries say why in the thread's last error; a step that
         * failed without one ran out of memory. */
        int32_t code = qxGetLastError();
        if (code == QX_ERR_NONE)
            code = QX_ERR_NO_MEMORY;
        fprintf(stderr, "qxhost: cannot threshold '%s' (error %d: %s)\n", path, (int)code,
                qxGetErrorMessage(code));
    }
    qxReleaseBlobList(&blobs);
    qxDestroyImage(binary);
    qxDestroyImage(gray);
    return status;
}
