/* qxinspect - the inspection demo: finds the parts in a picture, measures
 * them as blobs, prints the measures and writes an annotated copy.
 *
 * The road of one inspection, as a host of the SDK walks it: load the
 * picture, cast it to gray, mark the pixels at or above a threshold in a
 * mask, turn the mask into a binary image, label it into raw blobs, ask
 * each blob for its features, keep them in a reading bank, release all.
 * A plain C99 program: it uses only the public headers. */
#define _XOPEN_SOURCE 700

#include "inspect.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

/* Otsu's threshold of the gray values: the first level of the bright class
 * (Otsu's level is the last one of the dark class).  -1 when memory runs
 * out. */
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
    int level = qxCalcOtsu(255, values, (int32_t)count);
    free(values);
    return level + 1;
}

/* "<name of the input without folder and extension>-inspected.png". */
static void defaultOutput(const char *input, char *out, size_t size)
{
    const char *name = strrchr(input, '/');
    name = name ? name + 1 : input;
    const char *dot = strrchr(name, '.');
    int stem = dot && dot != name ? (int)(dot - name) : (int)strlen(name);
    snprintf(out, size, "%.*s-inspected.png", stem, name);
}

static const char *typeName(int32_t type)
{
    switch (type) {
    case QIT_BIN: return "binary";
    case QIT_GRAY: return "gray";
    case QIT_RGB: return "RGB";
    case QIT_RGBA: return "RGBA";
    default: return "other";
    }
}

/* The binary picture of the parts: the picture itself when it is binary
 * already, else gray values at or above the threshold.  *threshold gets
 * the level used (-1 for a binary picture).  Null on failure. */
static QxImage *binarize(const QxImage *picture, int wanted, int *threshold)
{
    *threshold = -1;
    QxImage *gray = qxiDuplicate(picture, NULL);
    if (!gray || picture->imageType == QIT_BIN)
        return gray;
    QxImage *binary = NULL;
    if (qxiCast(gray, QIT_GRAY)) {
        *threshold = wanted >= 0 ? wanted : otsuThreshold(gray);
        if (*threshold >= 0) {
            QxMask *mask = qmkDeriveMaskEx(gray, (uint32_t)*threshold, 1, NULL);
            if (mask)
                binary = qmkDeriveImage(mask);
            qxDestroyMask(mask);
        }
    }
    qxDestroyImage(gray);
    return binary;
}

/* Writes the annotated colour copy; 1 on success. */
static int writeAnnotated(const QxImage *picture, const BlobMeasure *m, int32_t count,
                          const char *path)
{
    QxImage *rgb = qxiDuplicate(picture, NULL);
    int ok = rgb && qxiCast(rgb, QIT_RGB);
    if (ok) {
        annotate(rgb, m, count);
        ok = qxSaveImage(rgb, path, "png", 0) != 0;
    }
    qxDestroyImage(rgb);
    return ok;
}

static int inspect(const InspectOptions *o)
{
    QxImage *picture = qxLoadImage(o->input, NULL, 0);
    if (!picture) {
        int32_t code = qxGetLastError();
        fprintf(stderr, "qxinspect: cannot read image '%s': error %d, %s\n", o->input, (int)code,
                qxGetErrorMessage(code));
        return 1;
    }
    printf("picture    %s (%d x %d, %s)\n", o->input, (int)picture->width, (int)picture->height,
           typeName(picture->imageType));

    int threshold = -1;
    qxeSetLastError(QX_ERR_NONE);
    QxImage *binary = binarize(picture, o->threshold, &threshold);
    if (!binary) {
        /* The libraries say why in the thread's last error; a step that
         * failed without one ran out of memory. */
        int32_t code = qxGetLastError();
        if (code == QX_ERR_NONE)
            code = QX_ERR_NO_MEMORY;
        fprintf(stderr, "qxinspect: cannot threshold '%s': error %d, %s\n", o->input, (int)code,
                qxGetErrorMessage(code));
        qxDestroyImage(picture);
        return 1;
    }
    if (threshold >= 0)
        printf("threshold  gray >= %d (%s)\n", threshold,
               o->threshold >= 0 ? "given" : "Otsu's method");
    else
        printf("threshold  none: the picture is binary\n");

    QxSequence *blobs = qxTransToRawList(binary, o->eightConnected, o->minArea);
    QxReadingBank *bank = qxCreateReadingBank();
    int32_t count = 0;
    BlobMeasure *measures = bank && blobs ? measureBlobs(blobs, bank, &count) : NULL;
    printf("blobs      %d (%d-connected, at least %u pixels)\n\n", (int)count,
           o->eightConnected ? 8 : 4, (unsigned)o->minArea);
    /* The bank's text form first, so the screen ends with the table and the
     * path of the annotated picture. */
    if (count > 0) {
        printf("reading bank (%d readings):\n", (int)qrdGetCount(bank));
        printBank(stdout, bank);
        printf("\n");
        printTable(stdout, measures, count);
    }

    char output[PATH_MAX];
    if (o->output)
        snprintf(output, sizeof output, "%s", o->output);
    else
        defaultOutput(o->input, output, sizeof output);
    int status = 0;
    qxeSetLastError(QX_ERR_NONE);
    if (writeAnnotated(picture, measures, count, output)) {
        char full[PATH_MAX];
        printf("\nannotated picture written to %s\n", realpath(output, full) ? full : output);
    } else {
        int32_t code = qxGetLastError();
        if (code == QX_ERR_NONE)
            code = QX_ERR_NO_MEMORY;
        fprintf(stderr, "qxinspect: cannot write the annotated picture '%s': error %d, %s\n",
                output, (int)code, qxGetErrorMessage(code));
        status = 1;
    }

    free(measures);
    qxDestroyReadingBank(bank);
    qxReleaseBlobList(&blobs);
    qxDestroyImage(binary);
    qxDestroyImage(picture);
    return status;
}

int main(int argc, char **argv)
{
    InspectOptions options;
    int parsed = parseOptions(argc, argv, &options);
    if (parsed != 0)
        return parsed > 0 ? 0 : 2;
    return inspect(&options);
}
