// blob_internal.h - helpers shared by the blob sources; never installed.
#ifndef QX_BLOB_INTERNAL_H
#define QX_BLOB_INTERNAL_H

#include <qx/blob.h>
#include <qx/heapo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include "qx_image.h"
#include "qx_internal.h"
#include "qx_pool.h"
#include "qx_rows.h"

namespace qx::blob {

using qx::PoolArray;

using qx::KeepLastError;

inline bool isBinary(const QxImage *image) noexcept
{
    return image && image->imageType == QIT_BIN;
}

// A binary image whose pixels can be read row by row.
inline bool isReadableBinary(const QxImage *image) noexcept
{
    return isBinary(image) && rowsFit(image, 1);
}

inline bool hasData(const QxBlob *blob) noexcept
{
    return blob && blob->pDataHandler;
}

// ---- records (life.cpp) ---------------------------------------------------

// New empty blob record, or null.
QxBlob *newBlob() noexcept;
// Releases the data record by encoder; false (blob untouched) for an
// encoder this library does not know.
bool releaseData(QxBlob *blob) noexcept;
// Sets encoder, box and data record of an empty blob; the box comes from
// the inclusive rect.
void adopt(QxBlob *blob, int32_t encoder, const __qx_rect &rect, void *data) noexcept;

// Describes image as an owning, padded QIT_BIN image of width x height with
// its pixels from the matrix heap, all 0.  false (image untouched) when the
// size is refused or memory runs out.
bool makeBinImage(QxImage *image, int32_t width, int32_t height) noexcept;
// Frees the pixels of an image described by makeBinImage (or copied from
// one) and leaves the record empty.
void freeBinImage(QxImage *image) noexcept;

// New raw data record of the inclusive rect with a zeroed image, or null.
QxBlobRawData *newRawData(const __qx_rect &rect) noexcept;
void freeRawData(QxBlobRawData *raw) noexcept;

// New cluster data record for count points (rect 0, points uninitialised),
// or null.
QxBlobClusterData *newClusterData(int64_t count) noexcept;
void freeClusterData(QxBlobClusterData *cluster) noexcept;
// Sets rect from the points.
void boundPoints(QxBlobClusterData *cluster) noexcept;

// ---- lists (list.cpp) -------------------------------------------------------

// Appends blob at the end of the writer's chain; false when no node could
// be had (the blob is then not linked).
bool appendBlob(QxSequenceWriter *writer, QxBlob *blob) noexcept;

// The record-holder selection: reads list front to back and puts at the
// front of out its first blob and every blob larger than all before it; a
// later record holder first pushes the back blob off an out that holds
// maxCount (at least 1) or more.  Destroys the other blobs and the list.
// Answers out's item count.
int32_t selectRecordHolders(QxSequence *list, int32_t maxCount, QxSequence *out) noexcept;

} // namespace qx::blob

#endif // QX_BLOB_INTERNAL_H
