/* inspect.h - the pieces of the qxinspect demo: options, measuring the
 * blobs, and drawing the annotated copy of the picture. */
#ifndef QXINSPECT_INSPECT_H
#define QXINSPECT_INSPECT_H

#include <qx/blob.h>
#include <qx/colx.h>
#include <qx/envo.h>
#include <qx/geon.h>
#include <qx/pixo.h>
#include <qx/porta.h>
#include <qx/tally.h>
#include <qx/veil.h>

#include <stdio.h>

typedef struct InspectOptions {
    const char *input;  /* picture to inspect */
    const char *output; /* annotated PNG; null: derived from the input */
    int threshold;      /* 0..255, or -1 for Otsu's choice */
    uint32_t minArea;   /* smallest blob kept, in pixels */
    int eightConnected; /* 1: 8-connected blobs, 0: 4-connected */
} InspectOptions;

/* What was measured of one blob. */
typedef struct BlobMeasure {
    uint32_t area;
    __qx_point_f_ centroid;
    __qx_point_ offset; /* top-left pixel of the box */
    int32_t width, height;
    int32_t perimeter;
    double circularity;
} BlobMeasure;

/* options.c: 0 to go on, 1 when --help was printed, -1 on a bad command
 * line (a message was printed to stderr). */
int parseOptions(int argc, char **argv, InspectOptions *options);

/* measure.c: measures every blob of the list into a new array of *count
 * entries (free() it; null when the list is empty or memory runs out) and
 * stores the measures as readings in bank. */
BlobMeasure *measureBlobs(QxSequence *blobs, QxReadingBank *bank, int32_t *count);
void printTable(FILE *out, const BlobMeasure *m, int32_t count);
void printBank(FILE *out, const QxReadingBank *bank);

/* annotate.c: draws each blob's box, centroid and number into an RGB
 * image. */
void annotate(QxImage *rgb, const BlobMeasure *m, int32_t count);

#endif
