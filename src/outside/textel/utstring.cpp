// utstring.cpp - CUtString: a UTF-8 text with value semantics, kept in a
// block of the memory pool.
#include <qx/heapo.h>
#include <qx/textel.h>

#include <climits>
#include <cstring>

namespace {

// A terminated copy of the first length bytes, or null when memory is short.
char *copyText(const char *text, size_t length) noexcept
{
    // Room for length bytes plus the terminator written below.
    char *copy = static_cast<char *>(qxAlloc(static_cast<int64_t>(length) + 1));
    if (!copy)
        return nullptr;
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Bytes before the terminator, at most max.
size_t textLength(const char *text, size_t max) noexcept
{
    // memchr looks at no more than max bytes, so text need not be terminated when a length is
    // given.
    const void *end = std::memchr(text, '\0', max);
    return end ? static_cast<size_t>(static_cast<const char *>(end) - text) : max;
}

} // namespace

CUtString::CUtString() noexcept : m_pszData(nullptr), m_nLength(0)
{
}

CUtString::CUtString(const char *text) noexcept : m_pszData(nullptr), m_nLength(0)
{
    Assign(text);
}

CUtString::CUtString(const CUtString &other) noexcept : m_pszData(nullptr), m_nLength(0)
{
    // Passing the length copies exactly the other string's bytes; a null buffer with length 0
    // gives an empty string without allocating.
    Assign(other.m_pszData, other.m_nLength);
}

CUtString::CUtString(CUtString &&other) noexcept
    : m_pszData(other.m_pszData), m_nLength(other.m_nLength)
{
    // The source is left empty with no buffer, so its destructor frees nothing this string now
    // owns.
    other.m_pszData = nullptr;
    other.m_nLength = 0;
}

CUtString::~CUtString()
{
    qxFree(m_pszData);
}

CUtString &CUtString::operator=(const CUtString &other) noexcept
{
    if (this != &other)
        Assign(other.m_pszData, other.m_nLength);
    return *this;
}

CUtString &CUtString::operator=(CUtString &&other) noexcept
{
    if (this != &other) {
        // The old buffer is freed before the other's is taken over; the self check above keeps a
        // self-move from freeing the buffer it would keep.
        qxFree(m_pszData);
        m_pszData = other.m_pszData;
        m_nLength = other.m_nLength;
        other.m_pszData = nullptr;
        other.m_nLength = 0;
    }
    return *this;
}

CUtString &CUtString::operator=(const char *text) noexcept
{
    Assign(text);
    return *this;
}

int CUtString::Assign(const char *text, int length) noexcept
{
    size_t n = 0;
    // A negative length means the whole terminated text; otherwise the copy stops at length or at
    // the first zero byte, so Assign("ab\0cd", 5) keeps 2 bytes.
    if (text)
        n = length < 0 ? std::strlen(text) : textLength(text, static_cast<size_t>(length));
    // m_nLength is an int, so texts of INT_MAX bytes or more are refused and the string keeps its
    // old value.
    if (n >= INT_MAX)
        return 0;
    char *copy = nullptr;
    if (n) {
        // Copy before freeing: text may point into this string's own buffer.
        copy = copyText(text, n);
        if (!copy)
            return 0;
    }
    // Reached only after any copy succeeded, so a failed Assign leaves the string as it was; an
    // empty text leaves a null buffer.
    qxFree(m_pszData);
    m_pszData = copy;
    m_nLength = static_cast<int>(n);
    return 1;
}

void CUtString::Empty() noexcept
{
    qxFree(m_pszData);
    m_pszData = nullptr;
    m_nLength = 0;
}

bool CUtString::operator==(const CUtString &other) const noexcept
{
    // Lengths are compared first, so memcmp reads only as many bytes as both strings hold.
    return m_nLength == other.m_nLength &&
           std::memcmp(GetBuffer(), other.GetBuffer(), static_cast<size_t>(m_nLength)) == 0;
}

bool CUtString::operator==(const char *text) const noexcept
{
    // A null text compares as the empty string.
    return std::strcmp(GetBuffer(), text ? text : "") == 0;
}
