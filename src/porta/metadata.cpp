// metadata.cpp - reading and writing a page's metadata tags.
//
// A tag read from a damaged file may claim a type and hold fewer bytes than
// the type needs (a count of 0, a short value): a value is read only when
// the tag holds at least one whole element.
#include "porta_internal.h"

#include <algorithm>
#include <cstring>

using namespace qx;

namespace {

// FreeImage's metadata models run from FIMD_NODATA (-1) to FIMD_EXIF_RAW.
bool knownModel(int32_t model)
{
    // A model outside this range is refused before it is cast to FREE_IMAGE_MDMODEL, so findTag
    // and writeIntTag never hand FreeImage a model it does not have.
    return model >= FIMD_NODATA && model <= FIMD_EXIF_RAW;
}

FITAG *findTag(const QxImagePage *page, int32_t model, const char *key)
{
    // Every reader comes through here: a null page, a page without a bitmap, a null key or an
    // unknown model all read as a missing tag.
    if (!page || !page->pFiBitmap || !key || !knownModel(model))
        return nullptr;
    FITAG *tag = nullptr;
    if (!FreeImage_GetMetadata(static_cast<FREE_IMAGE_MDMODEL>(model), page->pFiBitmap, key, &tag))
        return nullptr;
    return tag;
}

// The tag's value when it holds at least `bytes` bytes, else null.
const void *valueOf(FITAG *tag, size_t bytes)
{
    // For example, a SHORT tag whose stored length is 1 fails valueOf(tag, 2), so no second byte
    // is read past its value.
    if (FreeImage_GetTagCount(tag) < 1 || FreeImage_GetTagLength(tag) < bytes)
        return nullptr;
    return FreeImage_GetTagValue(tag);
}

template <typename T> T readAs(const void *value)
{
    // memcpy rather than a pointer cast: the tag's bytes need not be aligned for T, and they are
    // read in the host's byte order.
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

// The integer types widened to int; false for any other type.
bool readInt(FITAG *tag, int32_t *out)
{
    const void *v;
    switch (FreeImage_GetTagType(tag)) {
    case FIDT_BYTE:
        v = valueOf(tag, 1);
        *out = v ? readAs<uint8_t>(v) : 0;
        break;
    case FIDT_SHORT:
        v = valueOf(tag, 2);
        *out = v ? readAs<uint16_t>(v) : 0;
        break;
    // Signed types are sign-extended and unsigned ones zero-extended: an SSHORT of 0xFFFF reads as
    // -1, a SHORT of 0xFFFF as 65535.
    case FIDT_SBYTE:
        v = valueOf(tag, 1);
        *out = v ? readAs<int8_t>(v) : 0;
        break;
    case FIDT_SSHORT:
        v = valueOf(tag, 2);
        *out = v ? readAs<int16_t>(v) : 0;
        break;
    case FIDT_SLONG:
        v = valueOf(tag, 4);
        *out = v ? readAs<int32_t>(v) : 0;
        break;
    // FIDT_LONG and every non-integer type end here; unsigned 32-bit values are read through
    // qxReadImagePagePropertyUint instead.
    default: return false;
    }
    // A known type whose value is too short has set *out to 0 and still returns false.
    return v != nullptr;
}

int32_t writeIntTag(QxImagePage *page, int32_t model, int32_t type, const char *key, int32_t value)
{
    if (!page || !page->pFiBitmap || !key || !knownModel(model) ||
        (type != FIDT_BYTE && type != FIDT_LONG))
        return 0;
    struct TagDeleter {
        void operator()(FITAG *t) const noexcept { FreeImage_DeleteTag(t); }
    };
    std::unique_ptr<FITAG, TagDeleter> tag(FreeImage_CreateTag());
    if (!tag)
        return 0;
    // Only one of word and byte is stored: FIDT_LONG keeps value's full bit pattern (-1 becomes
    // 0xFFFFFFFF), FIDT_BYTE its low 8 bits (300 becomes 44).
    uint32_t word = static_cast<uint32_t>(value);
    uint8_t byte = static_cast<uint8_t>(word & 0xFF);
    DWORD length = type == FIDT_LONG ? 4 : 1;
    if (!FreeImage_SetTagKey(tag.get(), key) || !FreeImage_SetTagLength(tag.get(), length) ||
        !FreeImage_SetTagCount(tag.get(), 1) ||
        !FreeImage_SetTagType(tag.get(), static_cast<FREE_IMAGE_MDTYPE>(type)) ||
        !FreeImage_SetTagValue(tag.get(), type == FIDT_LONG ? static_cast<const void *>(&word)
                                                            : static_cast<const void *>(&byte)))
        return 0;
    return FreeImage_SetMetadata(static_cast<FREE_IMAGE_MDMODEL>(model), page->pFiBitmap,
                                 FreeImage_GetTagKey(tag.get()), tag.get())
               ? 1
               : 0;
}

} // namespace

extern "C" {

QX_API int32_t qxReadImagePagePropertyInt(const QxImagePage *page, int32_t model, const char *key,
                                          int32_t *value) noexcept
{
    clearError();
    return guardedNoMemory(0, [&] {
        FITAG *tag = findTag(page, model, key);
        int32_t v = 0;
        // *value is written only on success, so the caller's value is left as it was when the tag
        // is missing or unreadable.
        if (!tag || !readInt(tag, &v))
            return 0;
        if (value)
            *value = v;
        return 1;
    });
}

QX_API int32_t qxReadImagePagePropertyUint(const QxImagePage *page, int32_t model, const char *key,
                                           uint32_t *value) noexcept
{
    clearError();
    return guardedNoMemory(0, [&] {
        FITAG *tag = findTag(page, model, key);
        if (!tag)
            return 0;
        WORD type = FreeImage_GetTagType(tag);
        // Only LONG and IFD tags are read here, each as four bytes; any other type, even a smaller
        // unsigned one, returns 0.
        const void *v = type == FIDT_LONG || type == FIDT_IFD ? valueOf(tag, 4) : nullptr;
        if (!v)
            return 0;
        if (value)
            *value = readAs<uint32_t>(v);
        return 1;
    });
}

QX_API int32_t qxReadImagePagePropertyDouble(const QxImagePage *page, int32_t model,
                                             const char *key, double *value) noexcept
{
    clearError();
    return guardedNoMemory(0, [&] {
        FITAG *tag = findTag(page, model, key);
        // Only FIDT_FLOAT tags are read, and the float is widened to double; a FIDT_DOUBLE tag
        // returns 0.
        const void *v = tag && FreeImage_GetTagType(tag) == FIDT_FLOAT ? valueOf(tag, 4) : nullptr;
        if (!v)
            return 0;
        if (value)
            *value = readAs<float>(v);
        return 1;
    });
}

QX_API int32_t qxReadImagePagePropertyString(const QxImagePage *page, int32_t model,
                                             const char *key, char *buffer, int32_t length) noexcept
{
    clearError();
    return guardedNoMemory(0, [&] {
        FITAG *tag = findTag(page, model, key);
        if (!tag || FreeImage_GetTagType(tag) != FIDT_ASCII)
            return 0;
        // With no room to write, the call still returns 1, telling the caller the ASCII tag
        // exists.
        if (!buffer || length < 1)
            return 1;
        // The stored text need not end in a NUL: never read past its length.
        const char *text = static_cast<const char *>(FreeImage_GetTagValue(tag));
        size_t n = text ? strnlen(text, FreeImage_GetTagLength(tag)) : 0;
        // One byte is kept for the terminator: with length 5 and the text "abcdefghij", n becomes
        // 4 and the buffer holds "abcd" and a NUL.
        n = std::min(n, static_cast<size_t>(length - 1));
        if (n)
            std::memcpy(buffer, text, n);
        buffer[n] = '\0';
        return 1;
    });
}

QX_API int32_t qxWriteImagePagePropertyInt(QxImagePage *page, int32_t model, int32_t type,
                                           const char *key, int32_t value) noexcept
{
    clearError();
    // Only FIDT_BYTE and FIDT_LONG are accepted as the type; any other returns 0 without setting
    // an error.
    return guardedNoMemory(0, [&] { return writeIntTag(page, model, type, key, value); });
}

} // extern "C"
