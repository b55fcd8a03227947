/* measure.c - measuring each blob, storing the measures as readings, and
 * printing them. */
#include "inspect.h"

#include <stdlib.h>

/* Appends one reading of the blob's measures and tags it "blob<n>.<what>".
 * The tagging goes to the reading just appended, the bank's last. */
static void tagLast(QxReadingBank *bank, int32_t number, const char *what)
{
    /* The longest possible tag, "blob-2147483648.circularity", is 27 characters, so these 33 bytes
       always hold it without truncation. */
    char tag[33];
    snprintf(tag, sizeof tag, "blob%d.%s", (int)number, what);
    /* Count minus one is the index of the reading the caller has just appended; storeReadings
       calls this only after a set has succeeded, so the tag never lands on an older reading. */
    qrdSetTag(bank, qrdGetCount(bank) - 1, tag);
}

/* Appends five readings per blob in a fixed order: area, centroid, box, perimeter, circularity. A
   set that fails adds nothing and tags nothing, and the next measure is still tried. */
static void storeReadings(QxReadingBank *bank, int32_t number, const BlobMeasure *m)
{
    /* The box's right and bottom are the last pixels inside it: offset (10, 5), width 4 and height
       3 give 10, 5, 13, 7. */
    const float centroid[2] = {m->centroid.x, m->centroid.y};
    /* The box as left, top, right, bottom, right and bottom inclusive. */
    const float box[4] = {(float)m->offset.x, (float)m->offset.y,
                          (float)(m->offset.x + m->width - 1),
                          (float)(m->offset.y + m->height - 1)};
    if (qrdSetInteger(bank, (int32_t)m->area, -1))
        tagLast(bank, number, "area");
    if (qrdSetPoint(bank, centroid, -1))
        tagLast(bank, number, "centroid");
    if (qrdSetRect(bank, box, -1))
        tagLast(bank, number, "box");
    if (qrdSetInteger(bank, m->perimeter, -1))
        tagLast(bank, number, "perimeter");
    if (qrdSetDecimal(bank, m->circularity, -1))
        tagLast(bank, number, "circularity");
}

/* Returns a calloc'd array of *count measures for the caller to free, or NULL with *count 0 when
   there are no blobs or allocation fails. Each blob's readings are appended to the bank as soon as
   it is measured. */
BlobMeasure *measureBlobs(QxSequence *blobs, QxReadingBank *bank, int32_t *count)
{
    *count = 0;
    const int32_t total = qsqGetCount(blobs);
    if (total < 1)
        return NULL;
    BlobMeasure *out = calloc((size_t)total, sizeof *out);
    if (!out)
        return NULL;
    QxSequenceReader reader;
    void *value = NULL;
    qxdBeginRead_(blobs, &reader, 0);
    /* The total bounds the loop, so a reader that yields more items than the count cannot write
       past the array. */
    while (*count < total && qsqReadNext_(&reader, &value)) {
        const QxBlob *blob = (const QxBlob *)value;
        BlobMeasure *m = &out[*count];
        m->area = qxbGetArea(blob);
        m->centroid = qxbGetCentroid(blob);
        m->offset = qxbGetOffset(blob);
        m->width = qxbGetWidth(blob);
        m->height = qxbGetHeight(blob);
        m->perimeter = qxbGetPerimeter(blob);
        m->circularity = qxbGetCircular(blob);
        /* Counting up before storing makes the first blob "blob1", which matches the numbering
           printTable uses. */
        ++*count;
        storeReadings(bank, *count, m);
    }
    qxdEndRead_(blobs, &reader);
    return out;
}

/* Rows are numbered from 1 in array order, so row n lines up with the bank's "blob<n>." tags. */
void printTable(FILE *out, const BlobMeasure *m, int32_t count)
{
    fprintf(out, "%4s %8s %18s %20s %10s %12s\n", "blob", "area", "centroid (x, y)",
            "box (x, y, w x h)", "perimeter", "circularity");
    for (int32_t i = 0; i < count; ++i) {
        char centroid[32], box[40];
        snprintf(centroid, sizeof centroid, "%.1f, %.1f", m[i].centroid.x, m[i].centroid.y);
        snprintf(box, sizeof box, "%d, %d, %d x %d", (int)m[i].offset.x, (int)m[i].offset.y,
                 (int)m[i].width, (int)m[i].height);
        fprintf(out, "%4d %8u %18s %20s %10d %12.3f\n", (int)(i + 1), (unsigned)m[i].area, centroid,
                box, (int)m[i].perimeter, m[i].circularity);
    }
}

void printBank(FILE *out, const QxReadingBank *bank)
{
    char text[256];
    for (int32_t i = 0; i < qrdGetCount(bank); ++i) {
        const char *tag = qrdGetTag(bank, i);
        /* A reading whose text does not fit the 256-byte buffer is shown with a placeholder
           instead of being cut off. */
        if (!qrdToString(bank, i, text, (int32_t)sizeof text))
            snprintf(text, sizeof text, "(too long to show)");
        fprintf(out, "  %-22s %s\n", tag ? tag : "", text);
    }
}
