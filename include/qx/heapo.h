/*
 * heapo.h - the memory pool every qx library allocates from.
 *
 * Contents:
 *   qxAlloc, qxFree                      general blocks (thread-safe)
 *   qxCreateMemoryStore and friends      fixed-size item stores
 *
 * qxAlloc hands out blocks aligned to 16 bytes.  A request that cannot be
 * satisfied (too large, negative) returns null; a request of 0 bytes
 * returns a valid, unique block that must still be freed.
 *
 * A memory store hands out items of one size in O(1) from chunks and takes
 * them back for reuse; destroying the store releases every item at once.
 * The chunk parameter is the chunk size in KiB (1 to 1024; values outside
 * are clamped); a chunk always holds at least one item.  A store is used by
 * one thread at a time; different stores and the general pool may be used
 * from any number of threads at once.
 */
#ifndef QX_HEAPO_H
#define QX_HEAPO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

typedef struct QxMemoryStore QxMemoryStore;

QX_API void *qxAlloc(int64_t size) QX_NOEXCEPT;
QX_API void qxFree(void *block) QX_NOEXCEPT;

QX_API QxMemoryStore *qxCreateMemoryStore(int32_t itemSize, int32_t chunk) QX_NOEXCEPT;
QX_API void *qxMemoryStoreAlloc(QxMemoryStore *store) QX_NOEXCEPT;
QX_API void qxMemoryStoreFree(QxMemoryStore *store, void *item) QX_NOEXCEPT;
QX_API void qxDestroyMemoryStore(QxMemoryStore *store) QX_NOEXCEPT;
/* Item size the store was created with (0 for a null store). */
QX_API int32_t qxMemoryStoreItemSize(const QxMemoryStore *store) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_HEAPO_H */
