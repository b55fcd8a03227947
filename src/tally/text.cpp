// text.cpp - the text form of a reading (qrdToString).
//
// Each element is formatted into a fixed piece of at most 1023 characters
// and appended, followed by ", ", to the caller's buffer; every step is
// bounded by what is left of the buffer.  Numbers are written with
// std::to_chars, which needs no locale: the text is the same whatever C
// locale the host has set, and a decimal never picks up a ',' that would
// clash with the separators.
#include "tally_internal.h"

#include <charconv>
#include <cstring>
#include <string_view>

using namespace qx;
using namespace qx::tally;

namespace {

// One element's text, at most 1023 characters; ok turns false when the
// text does not fit.
class Piece {
public:
    static constexpr size_t kMax = 1023;

    void text(std::string_view s) noexcept
    {
        if (!ok_ || s.size() > kMax - n_) {
            ok_ = false;
            return;
        }
        std::memcpy(buf_ + n_, s.data(), s.size());
        n_ += s.size();
    }

    template <typename T> void integer(T v) noexcept { done(std::to_chars(at(), end(), v)); }

    // Six digits after the point, as printf's "%f" in the C locale.
    void fixed(double v) noexcept
    {
        done(std::to_chars(at(), end(), v, std::chars_format::fixed, 6));
    }

    // Floats of a two- or four-float element, separated by ','.
    void floats(const uint8_t *elem, int count) noexcept
    {
        for (int k = 0; k < count; ++k) {
            float f;
            std::memcpy(&f, elem + k * sizeof f, sizeof f);
            if (k)
                text(",");
            fixed(f);
        }
    }

    bool ok() const noexcept { return ok_; }
    std::string_view view() const noexcept { return {buf_, n_}; }

private:
    char *at() noexcept { return buf_ + n_; }
    char *end() noexcept { return buf_ + kMax; }
    void done(std::to_chars_result res) noexcept
    {
        if (!ok_ || res.ec != std::errc{}) {
            ok_ = false;
            return;
        }
        n_ = static_cast<size_t>(res.ptr - buf_);
    }

    char buf_[kMax + 1];
    size_t n_ = 0;
    bool ok_ = true;
};

// Formats element e of r; false when the type has no text form or the text
// would need more than 1023 characters.
bool formatElement(const QxReading *r, int32_t e, Piece &piece) noexcept
{
    const uint8_t *elem = elemAt(r, e);
    switch (r->type) {
    case ELEM_INTEGER: {
        int32_t v;
        std::memcpy(&v, elem, sizeof v);
        piece.integer(v);
        break;
    }
    case ELEM_LARGE: {
        int64_t v;
        std::memcpy(&v, elem, sizeof v);
        piece.integer(v);
        break;
    }
    case ELEM_DECIMAL: {
        double v;
        std::memcpy(&v, elem, sizeof v);
        piece.fixed(v);
        break;
    }
    case ELEM_STRING: {
        // A null string leaves the piece empty, which the append refuses.
        const char *s = *stringAt(r, e);
        if (s) {
            piece.text("\"");
            piece.text(std::string_view(s, strnlen(s, Piece::kMax)));
            piece.text("\"");
        }
        break;
    }
    case ELEM_RGB:
        for (int k = 0; k < 3; ++k) {
            if (k)
                piece.text(",");
            piece.integer(int{elem[k]});
        }
        break;
    case ELEM_SIZE:
    case ELEM_POINT:
    case ELEM_OFFSET: piece.floats(elem, 2); break;
    case ELEM_LINE:
    case ELEM_RECT:
    case ELEM_ELLIPSE: piece.floats(elem, 4); break;
    case ELEM_BOOL: piece.text(elem[0] == 1 ? "true" : "false"); break;
    case ELEM_BYTE: piece.integer(int{elem[0]}); break;
    default: return false;
    }
    return piece.ok();
}

// Appends s to the text of `used` characters in buffer; refused when the
// buffer is full, s is empty, or s does not fit in the room left.
bool append(char *buffer, int32_t length, size_t &used, std::string_view s) noexcept
{
    size_t room = static_cast<size_t>(length) - 1;
    if (used >= room || s.empty() || s.size() > room - used)
        return false;
    std::memcpy(buffer + used, s.data(), s.size());
    used += s.size();
    buffer[used] = '\0';
    return true;
}

} // namespace

extern "C" {

QX_API int32_t qrdToString(const QxReadingBank *bank, int32_t index, char *buffer,
                           int32_t length) noexcept
{
    const QxReading *r = readingAt(bank, index);
    if (!r || !buffer || length <= 0)
        return 0;
    buffer[0] = '\0';
    size_t used = 0;
    for (int32_t e = 0, n = usedCount(r); e < n; ++e) {
        Piece piece;
        if (!formatElement(r, e, piece) || !append(buffer, length, used, piece.view()) ||
            !append(buffer, length, used, ", "))
            return 0;
    }
    return 1;
}

} // extern "C"
