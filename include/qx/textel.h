/*
 * textel.h - CUtString, the text string of the overlay controls (C++ only).
 *
 * A CUtString holds a copy of a UTF-8 text with plain value semantics: copies
 * are deep, assignment replaces the text, there is no fixed capacity.  A null
 * text reads as the empty text.  Conversion to const char* never gives null;
 * the pointer stays valid until the string is changed or destroyed.
 *
 * No member throws.  When memory runs out, a constructor leaves the string
 * empty and an assignment leaves the old text in place; Assign reports which
 * happened.  A string is used by one thread at a time.
 */
#ifndef QX_TEXTEL_H
#define QX_TEXTEL_H

#ifndef __cplusplus
#error "textel.h is a C++ header"
#endif

#include "qxtypes.h"

class QX_API CUtString {
public:
    CUtString() noexcept;
    CUtString(const char *text) noexcept;
    CUtString(const CUtString &other) noexcept;
    CUtString(CUtString &&other) noexcept;
    ~CUtString();

    CUtString &operator=(const CUtString &other) noexcept;
    CUtString &operator=(CUtString &&other) noexcept;
    CUtString &operator=(const char *text) noexcept;

    /* Replaces the text with the first length bytes of text (all of it up to
     * its terminator when length is negative).  Returns 1, or 0 when memory
     * ran out or the text is too long, in which case nothing changed. */
    int Assign(const char *text, int length = -1) noexcept;

    operator const char *() const noexcept { return m_pszData ? m_pszData : ""; }
    const char *GetBuffer() const noexcept { return m_pszData ? m_pszData : ""; }
    /* Length in bytes, without the terminator. */
    int GetLength() const noexcept { return m_nLength; }
    int IsEmpty() const noexcept { return m_nLength == 0; }
    void Empty() noexcept;

    bool operator==(const CUtString &other) const noexcept;
    bool operator==(const char *text) const noexcept;
    bool operator!=(const CUtString &other) const noexcept { return !(*this == other); }
    bool operator!=(const char *text) const noexcept { return !(*this == text); }

private:
    char *m_pszData; /* null for the empty text, else a terminated copy */
    int m_nLength;
};

#endif /* QX_TEXTEL_H */
