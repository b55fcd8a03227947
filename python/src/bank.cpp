// bank.cpp - qx.ReadingBank: typed readings with tags, read back as Python
// values or as the SDK's text form.
#include "binding.h"

#include <array>

namespace qxpy {

namespace {

// Owns one native bank and destroys it along with itself. Copying is deleted, so
// qxDestroyReadingBank runs once per bank.
struct BankHandle {
    QxReadingBank *bank;
    explicit BankHandle(QxReadingBank *b) : bank(b) {}
    ~BankHandle() { qxDestroyReadingBank(bank); }
    BankHandle(const BankHandle &) = delete;
    BankHandle &operator=(const BankHandle &) = delete;
};

// The Python-facing bank: a shared handle that close() drops, after which every get() raises
// ValueError.
class Bank {
public:
    Bank()
    {
        // A null bank raises before the handle exists, so a BankHandle never holds null.
        QxReadingBank *bank = qxCreateReadingBank();
        if (!bank)
            throwLastError("qxCreateReadingBank");
        handle_ = std::make_shared<BankHandle>(bank);
    }
    QxReadingBank *get() const
    {
        if (!handle_)
            throw py::value_error("operation on a closed qx.ReadingBank");
        return handle_->bank;
    }
    // Resets only this object's pointer. Copies of a Bank share the handle, and the native bank is
    // destroyed when the last of them lets go.
    void close() { handle_.reset(); }
    bool closed() const { return !handle_; }

private:
    std::shared_ptr<BankHandle> handle_;
};

// Accepts Python-style negative indices counted from the end. With 5 readings, -1 becomes 4 and -6
// becomes -1, which raises IndexError just as 5 does.
int32_t checkIndex(const Bank &b, int32_t index)
{
    const int32_t count = qrdGetCount(b.get());
    if (index < 0)
        index += count;
    if (index < 0 || index >= count)
        throw py::index_error("reading index out of range");
    return index;
}

void setTag(const Bank &b, int32_t index, const std::string &tag)
{
    // Too long a tag raises before the SDK is called. A non-zero answer from qrdSetTag becomes an
    // SdkError with QX_ERR_BAD_ARGUMENT.
    if (tag.size() > QX_READING_TAG_MAX)
        throw py::value_error("a tag holds at most 32 characters");
    if (qrdSetTag(b.get(), index, tag.c_str()) != 0)
        throw SdkError{QX_ERR_BAD_ARGUMENT, "qrdSetTag"};
}

// Appends through a typed writer and answers the new reading's index.
template <class Write>
int32_t append(const Bank &b, const std::optional<std::string> &tag, const char *call, Write write)
{
    // The tag length is checked before the writer runs, so a too-long tag raises without appending
    // a reading.
    if (tag && tag->size() > QX_READING_TAG_MAX)
        throw py::value_error("a tag holds at most 32 characters");
    QxReadingBank *bank = b.get();
    if (!write(bank))
        throwLastError(call);
    // Each writer is given index -1, and the new reading's index is taken as the last one. With 3
    // readings before the write, the count is 4 and the answer is 3.
    const int32_t index = qrdGetCount(bank) - 1;
    // If the SDK refuses the tag here the call raises, but the reading written above stays in the
    // bank.
    if (tag)
        setTag(b, index, *tag);
    return index;
}

// Converts a Python sequence of exactly N numbers. Any other length raises ValueError, and an
// element that cannot be cast to float raises pybind11's cast error.
template <size_t N> std::array<float, N> floats(const py::sequence &values, const char *what)
{
    if (py::len(values) != N)
        throw py::value_error(std::string(what) + " takes " + std::to_string(N) + " numbers");
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = values[i].cast<float>();
    return out;
}

template <size_t N>
py::tuple readFloats(const Bank &b, int32_t index,
                     int32_t (*read)(const QxReadingBank *, void *, int32_t), const char *call)
{
    // The reader fills N floats in place. A zero answer raises the SDK's last error; otherwise the
    // numbers come back as a tuple of Python floats.
    std::array<float, N> v{};
    if (!read(b.get(), v.data(), index))
        throwLastError(call);
    py::tuple t(N);
    for (size_t i = 0; i < N; ++i)
        t[i] = v[i];
    return t;
}

py::object value(const Bank &b, int32_t index)
{
    index = checkIndex(b, index);
    QxReadingBank *bank = b.get();
    // Each ELEM_* type is read through its own getter and mapped to the nearest Python type. A
    // getter's zero answer raises the last error under the getter's name.
    switch (qrdGetType(bank, index)) {
    case ELEM_INTEGER: {
        int32_t v = 0;
        if (!qrdGetInteger(bank, &v, index))
            throwLastError("qrdGetInteger");
        return py::int_(v);
    }
    case ELEM_LARGE: {
        int64_t v = 0;
        if (!qrdGetLarge(bank, &v, index))
            throwLastError("qrdGetLarge");
        return py::int_(v);
    }
    case ELEM_DECIMAL: {
        double v = 0;
        if (!qrdGetDecimal(bank, &v, index))
            throwLastError("qrdGetDecimal");
        return py::float_(v);
    }
    case ELEM_STRING: {
        // A null string from the SDK reads as the empty string.
        const char *s = qrdGetStringEx(bank, index);
        return py::str(s ? s : "");
    }
    case ELEM_BOOL: {
        int32_t v = 0;
        if (!qrdGetBool(bank, &v, index))
            throwLastError("qrdGetBool");
        return py::bool_(v != 0);
    }
    case ELEM_BYTE: {
        int32_t v = 0;
        if (!qrdGetByte(bank, &v, index))
            throwLastError("qrdGetByte");
        return py::int_(v);
    }
    case ELEM_RGB: {
        uint8_t v[3] = {};
        if (!qrdGetRgb(bank, v, index))
            throwLastError("qrdGetRgb");
        // The three bytes come back as a tuple of ints, in the order the SDK stored them.
        return py::make_tuple(v[0], v[1], v[2]);
    }
    case ELEM_SIZE: return readFloats<2>(b, index, qrdGetSize, "qrdGetSize");
    case ELEM_POINT: return readFloats<2>(b, index, qrdGetPoint, "qrdGetPoint");
    case ELEM_OFFSET: return readFloats<2>(b, index, qrdGetOffset, "qrdGetOffset");
    case ELEM_LINE: return readFloats<4>(b, index, qrdGetLine, "qrdGetLine");
    case ELEM_RECT: return readFloats<4>(b, index, qrdGetRect, "qrdGetRect");
    case ELEM_ELLIPSE: return readFloats<4>(b, index, qrdGetEllipse, "qrdGetEllipse");
    // A type this switch does not know raises SdkError with QX_ERR_BAD_TYPE rather than returning
    // None.
    default: throw SdkError{QX_ERR_BAD_TYPE, "ReadingBank value"};
    }
}

std::string text(const Bank &b, int32_t index)
{
    index = checkIndex(b, index);
    // Tries a 256-byte buffer, then one four times larger each round (1024, 4096, ...) up to 1 <<
    // 24 bytes, nine tries in all, until qrdToString answers non-zero.
    for (int32_t length = 256; length <= (1 << 24); length *= 4) {
        std::string buffer(static_cast<size_t>(length), '\0');
        if (qrdToString(b.get(), index, buffer.data(), length)) {
            // The buffer is cut at the first NUL, so the string holds only the text that was
            // written.
            buffer.resize(std::strlen(buffer.c_str()));
            return buffer;
        }
    }
    // When even the largest buffer is refused, the call fails with QX_ERR_FAILED.
    throw SdkError{QX_ERR_FAILED, "qrdToString"};
}

} // namespace

void registerBank(py::module_ &m)
{
    // The ELEM_* codes become module attributes, so Python code can compare them with the result
    // of type().
    const std::pair<const char *, int32_t> types[] = {
        {"ELEM_INTEGER", ELEM_INTEGER}, {"ELEM_LARGE", ELEM_LARGE}, {"ELEM_DECIMAL", ELEM_DECIMAL},
        {"ELEM_STRING", ELEM_STRING},   {"ELEM_RGB", ELEM_RGB},     {"ELEM_SIZE", ELEM_SIZE},
        {"ELEM_POINT", ELEM_POINT},     {"ELEM_LINE", ELEM_LINE},   {"ELEM_RECT", ELEM_RECT},
        {"ELEM_ELLIPSE", ELEM_ELLIPSE}, {"ELEM_BOOL", ELEM_BOOL},   {"ELEM_BYTE", ELEM_BYTE},
        {"ELEM_OFFSET", ELEM_OFFSET}};
    for (const auto &[name, code] : types)
        m.attr(name) = code;

    using Tag = std::optional<std::string>;
    py::class_<Bank> cls(m, "ReadingBank", R"doc(A reading bank: typed results with tags.

The add_* methods append one reading and answer its index; bank[i] reads it
back as a Python value (int, float, str, bool or a tuple of numbers) and
text(i) gives the SDK's text form.  A bank is used by one thread at a time.)doc");
    // Every method below except close and closed reaches the native bank through get(), so each of
    // them raises ValueError once the bank is closed.
    cls.def(py::init<>())
        .def("__len__", [](const Bank &b) { return qrdGetCount(b.get()); })
        .def("__getitem__", &value)
        .def(
            "type", [](const Bank &b, int32_t i) { return qrdGetType(b.get(), checkIndex(b, i)); },
            py::arg("index"), "The reading's ELEM_* type.")
        .def(
            "tag",
            [](const Bank &b, int32_t i) {
                // The index goes through checkIndex, so negative indices count from the end here
                // too. A null tag reads as the empty string.
                const char *t = qrdGetTag(b.get(), checkIndex(b, i));
                return std::string(t ? t : "");
            },
            py::arg("index"))
        .def(
            "set_tag",
            [](const Bank &b, int32_t i, const std::string &tag) {
                setTag(b, checkIndex(b, i), tag);
            },
            py::arg("index"), py::arg("tag"))
        .def(
            "find",
            [](const Bank &b, const std::string &tag) {
                // The tag is handed over unchecked, and the SDK's -1 for no match is returned as
                // it stands.
                return qrdFindIndex(b.get(), tag.c_str());
            },
            py::arg("tag"), "Index of the first reading with the tag (ignoring case), or -1.")
        .def("text", &text, py::arg("index"), "The reading's text form.")
        .def(
            "items",
            [](const Bank &b) {
                py::list out;
                // The count is read again on every round. Each value goes through value(), so one
                // reading of an unknown type makes the whole call raise.
                for (int32_t i = 0; i < qrdGetCount(b.get()); ++i) {
                    const char *t = qrdGetTag(b.get(), i);
                    out.append(py::make_tuple(std::string(t ? t : ""), value(b, i)));
                }
                return out;
            },
            "(tag, value) of every reading.")
        .def(
            "add_integer",
            [](const Bank &b, int32_t v, const Tag &tag) {
                return append(b, tag, "qrdSetInteger",
                              [&](QxReadingBank *k) { return qrdSetInteger(k, v, -1); });
            },
            py::arg("value"), py::arg("tag") = py::none())
        .def(
            "add_large",
            [](const Bank &b, int64_t v, const Tag &tag) {
                return append(b, tag, "qrdSetLarge",
                              [&](QxReadingBank *k) { return qrdSetLarge(k, v, -1); });
            },
            py::arg("value"), py::arg("tag") = py::none())
        .def(
            "add_decimal",
            [](const Bank &b, double v, const Tag &tag) {
                return append(b, tag, "qrdSetDecimal",
                              [&](QxReadingBank *k) { return qrdSetDecimal(k, v, -1); });
            },
            py::arg("value"), py::arg("tag") = py::none())
        .def(
            "add_string",
            [](const Bank &b, const std::string &v, const Tag &tag) {
                return append(b, tag, "qrdSetString",
                              [&](QxReadingBank *k) { return qrdSetString(k, v.c_str(), -1); });
            },
            py::arg("value"), py::arg("tag") = py::none())
        .def(
            "add_bool",
            [](const Bank &b, bool v, const Tag &tag) {
                return append(b, tag, "qrdSetBool",
                              [&](QxReadingBank *k) { return qrdSetBool(k, v ? 1 : 0, -1); });
            },
            py::arg("value"), py::arg("tag") = py::none())
        .def(
            "add_byte",
            [](const Bank &b, int32_t v, const Tag &tag) {
                // The range is checked in Python terms, so an out-of-range int raises ValueError
                // instead of reaching qrdSetByte.
                if (v < 0 || v > 255)
                    throw py::value_error("a byte reading holds 0 .. 255");
                return append(b, tag, "qrdSetByte",
                              [&](QxReadingBank *k) { return qrdSetByte(k, v, -1); });
            },
            py::arg("value"), py::arg("tag") = py::none())
        .def(
            "add_rgb",
            [](const Bank &b, const py::sequence &v, const Tag &tag) {
                if (py::len(v) != 3)
                    throw py::value_error("an rgb reading takes 3 bytes");
                uint8_t rgb[3];
                // Each element is cast to int and checked before anything is appended, so a bad
                // element raises with the bank unchanged.
                for (int i = 0; i < 3; ++i) {
                    const int c = v[i].cast<int>();
                    if (c < 0 || c > 255)
                        throw py::value_error("an rgb reading takes bytes 0 .. 255");
                    rgb[i] = static_cast<uint8_t>(c);
                }
                return append(b, tag, "qrdSetRgb",
                              [&](QxReadingBank *k) { return qrdSetRgb(k, rgb, -1); });
            },
            py::arg("value"), py::arg("tag") = py::none());

    // The float readings of two and four numbers share one form.
    const std::pair<const char *, intptr_t (*)(QxReadingBank *, const void *, int32_t)> two[] = {
        {"add_size", qrdSetSize}, {"add_point", qrdSetPoint}, {"add_offset", qrdSetOffset}};
    // The lambda captures the setter by value, so each registered method keeps its own function
    // after the loop ends. Failures are reported under the name qrdSet.
    for (const auto &[name, set] : two)
        cls.def(
            name,
            [set](const Bank &b, const py::sequence &v, const Tag &tag) {
                const auto f = floats<2>(v, "this reading");
                return append(b, tag, "qrdSet",
                              [&](QxReadingBank *k) { return set(k, f.data(), -1); });
            },
            py::arg("value"), py::arg("tag") = py::none());
    const std::pair<const char *, intptr_t (*)(QxReadingBank *, const void *, int32_t)> four[] = {
        {"add_line", qrdSetLine}, {"add_rect", qrdSetRect}, {"add_ellipse", qrdSetEllipse}};
    for (const auto &[name, set] : four)
        cls.def(
            name,
            [set](const Bank &b, const py::sequence &v, const Tag &tag) {
                // The same as the two-number form, with four numbers per reading.
                const auto f = floats<4>(v, "this reading");
                return append(b, tag, "qrdSet",
                              [&](QxReadingBank *k) { return set(k, f.data(), -1); });
            },
            py::arg("value"), py::arg("tag") = py::none());

    // close() may be called more than once. The with statement's exit closes the bank whether or
    // not the block raised, and __enter__ answers the same object by reference.
    cls.def_property_readonly("closed", &Bank::closed, "True once close() has released the bank.")
        .def("close", &Bank::close)
        .def(
            "__enter__", [](Bank &self) -> Bank & { return self; },
            py::return_value_policy::reference)
        .def("__exit__", [](Bank &self, py::args) { self.close(); });
}

} // namespace qxpy
