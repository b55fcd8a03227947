// labels.cpp - connected components of binary images as label matrices and
// label lists, and picking one component out of a label matrix.
//
//   qxConvertBinToLabel     two raster passes with label merging
//   qxConvertBinToLabelE2   the labelling pass into a label matrix: by runs
//                           (qx_runlab.h) for images of 0 and 1, else qx_seglab.h
//   qxConvertBinToLabelE1   the labelling pass into a list of components
//   qxConvertBinToLabelE3   kept in the interface, not implemented
//   qxDestroyLabelList, qxPickLabels
//
// Results (matrices, nodes, point arrays) come from the matrix library and
// the memory pool; the two-pass labelling's work tables are standard
// containers.  Running out of memory anywhere frees everything and answers
// null.
#include <qx/heapo.h>
#include <qx/survo.h>

#include "qx_guard.h"
#include "qx_runlab.h"
#include "qx_seglab.h"
#include "stats_internal.h"

#include "qx_wide.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace qx::survo;

namespace {

struct Step {
    int32_t dx, dy;
};

// Right, left, up, down: the neighbours qxPickLabels walks.
constexpr Step kSteps[4] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};

struct MatrixDeleter {
    void operator()(QxMatrix *m) const noexcept { qxDestroyMatrix(m); }
};
using MatrixPtr = std::unique_ptr<QxMatrix, MatrixDeleter>;

struct ListDeleter {
    void operator()(QxLabelNode *head) const noexcept { qxDestroyLabelList(head); }
};
using ListPtr = std::unique_ptr<QxLabelNode, ListDeleter>;

// A QIT_BIN image whose pixels can be read.
bool binaryPlane(const QxImage *image, Plane *p) noexcept
{
    return image && image->imageType == QIT_BIN && planeOf(image, 1, p);
}

// A new label matrix for the plane, elements not yet set.
MatrixPtr newLabelMatrix(const Plane &p) noexcept
{
    return MatrixPtr(qxCreateMatrix(QX_32SC1, p.height, p.width));
}

inline int32_t *labelRow(QxMatrix *m, int64_t y) noexcept
{
    return reinterpret_cast<int32_t *>(qx::rowAt(m, y));
}

// ---- flood fill ---------------------------------------------------------
//
// Both fills are the shared labelling pass (qx_seglab.h): every non-zero pixel
// not yet taken seeds a component in raster order, and the components are
// numbered 1, 2, ... in that order.

// Writes each component's number into the label matrix from its runs;
// false when the image is not one of 0 and 1 only, so the fill must label
// it.  On memory running out, *m is reset.
bool runLabels(const QxImage *image, bool eight, MatrixPtr *m, int32_t *components) noexcept
{
    qx::runlab::RunLabelling labels;
    switch (labels.label(image, eight)) {
    case qx::runlab::RunLabelling::Unsuited: return false;
    case qx::runlab::RunLabelling::NoMemory: m->reset(); return true;
    case qx::runlab::RunLabelling::Labelled: break;
    }
    // Each row is written once: the gaps as 0, the runs with their labels,
    // and the padding behind the row as 0, as qxmZero leaves it.
    const int64_t pitch = (*m)->pitch;
    for (int32_t y = 0; y < labels.height(); ++y) {
        int32_t *row = labelRow(m->get(), y);
        int32_t x = 0;
        for (int64_t i = labels.rowBegin(y); i < labels.rowBegin(y + 1); ++i) {
            const qx::runlab::Run &run = labels.runs()[i];
            std::fill(row + x, row + run.start, 0);
            std::fill(row + run.start, row + run.end, run.label + 1);
            x = run.end;
        }
        std::memset(row + x, 0, static_cast<size_t>(pitch - int64_t{4} * x));
    }
    *components = labels.componentCount();
    return true;
}

// Writes each component's number into a zeroed label matrix.
MatrixPtr fillLabels(const QxImage *image, const Plane &p, bool eight, int32_t *components) noexcept
{
    MatrixPtr m = newLabelMatrix(p);
    if (!m)
        return nullptr;
    if (runLabels(image, eight, &m, components))
        return m;
    qxmZero(m.get());
    qx::seglab::WorkImage work;
    if (!work.load(image))
        return nullptr;
    int32_t label = 0;
    QxMatrix *out = m.get();
    auto visit = [&](const auto &c) {
        ++label;
        for (int64_t i = 0; i < c.count; ++i)
            labelRow(out, c.y(i))[c.x(i)] = label;
        return true;
    };
    if (!qx::seglab::forEachComponent(
            work, eight, [](uint8_t) { return true; }, visit))
        return nullptr;
    *components = label;
    return m;
}

// A list node holding one component's positions in fill order.
template <typename Comp> QxLabelNode *newNode(int32_t label, const Comp &c) noexcept
{
    auto *node = static_cast<QxLabelNode *>(qxAlloc(sizeof(QxLabelNode)));
    if (!node)
        return nullptr;
    node->pPtArr = static_cast<__qx_point_ *>(qxAlloc(c.count * int64_t{sizeof(__qx_point_)}));
    if (!node->pPtArr) {
        qxFree(node);
        return nullptr;
    }
    for (int64_t i = 0; i < c.count; ++i)
        node->pPtArr[i] = {c.x(i), c.y(i)};
    node->label = label;
    node->count = static_cast<int32_t>(c.count);
    node->next = nullptr;
    return node;
}

ListPtr fillList(const QxImage *image, bool eight, int32_t *components) noexcept
{
    qx::seglab::WorkImage work;
    if (!work.load(image))
        return nullptr;
    ListPtr head;
    QxLabelNode *tail = nullptr;
    int32_t label = 0;
    auto visit = [&](const auto &c) {
        QxLabelNode *node = newNode(label + 1, c);
        if (!node)
            return false;
        ++label;
        if (tail)
            tail->next = node;
        else
            head.reset(node);
        tail = node;
        return true;
    };
    if (!qx::seglab::forEachComponent(
            work, eight, [](uint8_t) { return true; }, visit))
        return nullptr;
    *components = label;
    return head;
}

// ---- two raster passes ----------------------------------------------------
//
// The first pass gives every set pixel a provisional label and records the
// pairs (left, upper) of different neighbours.  Merging replaces, pair after
// pair in table order, every element holding the first label of a pair by
// the second; later scans record the pairs of neighbours that still differ
// and merge them the same way, until none is left.
//
// Rewriting the matrix once per pair and rescanning every pixel per round
// would cost a full image walk per pair and per round.  Instead the labels
// that have come to hold one value are kept as sets (union-find), each set
// with its current value, so a replacement is one set operation; and the
// rescans walk the list of distinct neighbour pairs of provisional labels,
// in the order the pixels first show them, which yields the very table a
// pixel scan would give.  The matrix is rewritten once at the end.

// A set of label pairs packed into 64-bit keys: open addressing with linear
// probing.  Key 0 marks an empty slot (labels are never 0).
class PairSet {
public:
    // True when key was not in the set yet.
    bool insert(uint64_t key)
    {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        size_t i = slotOf(key);
        while (slots_[i] != 0) {
            if (slots_[i] == key)
                return false;
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = key;
        ++count_;
        return true;
    }

private:
    size_t slotOf(uint64_t key) const noexcept
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & (slots_.size() - 1);
    }
    void grow()
    {
        std::vector<uint64_t> old(slots_.empty() ? 1024 : slots_.size() * 2, 0);
        old.swap(slots_);
        count_ = 0;
        for (uint64_t key : old)
            if (key)
                insert(key);
    }

    std::vector<uint64_t> slots_;
    size_t count_ = 0;
};

// Ordered pairs (from, to) of labels, each pair kept once, in the order
// first added.
class PairTable {
public:
    void add(int32_t from, int32_t to)
    {
        uint64_t key =
            (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
        // Runs of one pair along a border are common; skip them cheaply.
        if (key == last_)
            return;
        last_ = key;
        if (seen_.insert(key))
            pairs_.push_back({from, to});
    }
    bool empty() const noexcept { return pairs_.empty(); }
    const std::vector<std::pair<int32_t, int32_t>> &pairs() const noexcept { return pairs_; }
    // The pairs alone, for a caller that thins them out; the table is not
    // used for adding afterwards.
    std::vector<std::pair<int32_t, int32_t>> &&takePairs() noexcept { return std::move(pairs_); }

private:
    std::vector<std::pair<int32_t, int32_t>> pairs_;
    PairSet seen_;
    uint64_t last_ = 0; // no pair has label 0
};

// Provisional labels 1 .. n grouped by the value they currently hold.
class LabelSets {
public:
    explicit LabelSets(int32_t n)
        : parent_(static_cast<size_t>(n) + 1), value_(parent_.size()), owner_(parent_.size())
    {
        for (int32_t v = 0; v <= n; ++v)
            parent_[v] = value_[v] = owner_[v] = v;
    }

    int32_t valueOf(int32_t label) noexcept { return value_[find(label)]; }

    // Every label holding `from` comes to hold `to`.
    void replace(int32_t from, int32_t to) noexcept
    {
        int32_t s = owner_[from];
        if (s == 0 || from == to)
            return;
        owner_[from] = 0;
        if (int32_t t = owner_[to]; t != 0) {
            parent_[s] = t;
            s = t;
        }
        value_[s] = to;
        owner_[to] = s;
    }

    void replaceAll(const PairTable &table) noexcept
    {
        for (const auto &[from, to] : table.pairs())
            replace(from, to);
    }

private:
    int32_t find(int32_t s) noexcept
    {
        while (parent_[s] != s)
            s = parent_[s] = parent_[parent_[s]];
        return s;
    }

    std::vector<int32_t> parent_;
    std::vector<int32_t> value_;
    std::vector<int32_t> owner_; // value -> the set holding it, 0 for none
};

// First pass: a set pixel takes the upper label when there is one, else the
// left one, else a new one; two different neighbours record (left, upper)
// in `merges`.  Every pair of different neighbouring labels goes to
// `neighbours` as (left, pixel) or (pixel, upper), the form in which later
// scans record them.  Answers the number of labels given.
int32_t firstPass(const Plane &p, QxMatrix *m, PairTable &merges, PairTable &neighbours)
{
    int32_t next = 0;
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t *src = p.row(y);
        int32_t *row = labelRow(m, y);
        const int32_t *above = y > 0 ? labelRow(m, y - 1) : nullptr;
        for (int32_t x = 0; x < p.width; ++x) {
            if (!src[x]) {
                row[x] = 0;
                continue;
            }
            const int32_t left = x > 0 ? row[x - 1] : 0;
            const int32_t up = above ? above[x] : 0;
            const int32_t c = up ? up : (left ? left : ++next);
            row[x] = c;
            if (left && up && left != up)
                merges.add(left, up);
            if (left && left != c)
                neighbours.add(left, c);
            if (up && up != c)
                neighbours.add(c, up);
        }
    }
    return next;
}

// One later scan: the neighbour pairs whose labels still differ, as values,
// in first-seen order.  Pairs whose labels have come to hold one value stay
// so and are dropped from `neighbours`.
PairTable conflicts(std::vector<std::pair<int32_t, int32_t>> &neighbours, LabelSets &sets)
{
    PairTable table;
    size_t kept = 0;
    for (const auto &[a, b] : neighbours) {
        const int32_t va = sets.valueOf(a), vb = sets.valueOf(b);
        if (va == vb)
            continue;
        neighbours[kept++] = {a, b};
        table.add(va, vb);
    }
    neighbours.resize(kept);
    return table;
}

MatrixPtr rasterLabels(const Plane &p, int32_t *maxLabel)
{
    MatrixPtr m = newLabelMatrix(p);
    if (!m)
        return nullptr;
    PairTable merges, neighbours;
    const int32_t labels = firstPass(p, m.get(), merges, neighbours);
    if (labels == 0)
        return nullptr;
    LabelSets sets(labels);
    sets.replaceAll(merges);
    std::vector<std::pair<int32_t, int32_t>> pending = neighbours.takePairs();
    for (;;) {
        PairTable again = conflicts(pending, sets);
        if (again.empty())
            break;
        sets.replaceAll(again);
    }
    int32_t largest = 0;
    for (int32_t y = 0; y < p.height; ++y) {
        int32_t *row = labelRow(m.get(), y);
        for (int32_t x = 0; x < p.width; ++x)
            if (row[x]) {
                row[x] = sets.valueOf(row[x]);
                largest = std::max(largest, row[x]);
            }
    }
    *maxLabel = largest;
    return m;
}

// ---- picking ----------------------------------------------------------------

inline int32_t loadLabel(const QxMatrix *m, int32_t x, int32_t y) noexcept
{
    int32_t v;
    std::memcpy(&v, m->data.ptr + static_cast<int64_t>(y) * m->pitch + int64_t{4} * x, 4);
    return v;
}

inline void clearLabel(QxMatrix *m, int32_t x, int32_t y) noexcept
{
    std::memset(m->data.ptr + static_cast<int64_t>(y) * m->pitch + int64_t{4} * x, 0, 4);
}

} // namespace

extern "C" {

QX_API QxMatrix *qxConvertBinToLabel(const QxImage *image, int32_t *maxLabel) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep; // the matrix library reports through it
    if (maxLabel)
        *maxLabel = 0;
    Plane p;
    if (!binaryPlane(image, &p) || p.width <= 2 || p.height <= 2)
        return nullptr;
    return qx::guarded(static_cast<QxMatrix *>(nullptr), [&] {
        int32_t largest = 0;
        MatrixPtr m = rasterLabels(p, &largest);
        if (m && maxLabel)
            *maxLabel = largest;
        return m.release();
    });
}

QX_API QxMatrix *qxConvertBinToLabelE2(const QxImage *image, int32_t eightConnected,
                                       int32_t *count) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep; // the matrix library reports through it
    if (count)
        *count = 0;
    Plane p;
    if (!binaryPlane(image, &p) || (p.width == 1 && p.height == 1))
        return nullptr;
    int32_t components = 0;
    MatrixPtr m = fillLabels(image, p, eightConnected != 0, &components);
    if (m && count)
        *count = components;
    return m.release();
}

QX_API QxLabelNode *qxConvertBinToLabelE1(const QxImage *image, int32_t eightConnected,
                                          int32_t *count) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep; // the matrix library reports through it
    if (count)
        *count = 0;
    Plane p;
    if (!binaryPlane(image, &p) || (p.width == 1 && p.height == 1))
        return nullptr;
    int32_t components = 0;
    ListPtr head = fillList(image, eightConnected != 0, &components);
    if (head && count)
        *count = components;
    return head.release();
}

QX_API QxMatrix *qxConvertBinToLabelE3(const QxImage *image, int32_t, int32_t *) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    return nullptr;
}

QX_API void qxDestroyLabelList(QxLabelNode *head) noexcept
{
    while (head) {
        QxLabelNode *next = head->next;
        qxFree(head->pPtArr);
        qxFree(head);
        head = next;
    }
}

// The positions written to out are also the fill's queue, first in first
// out, so the fill needs no storage of its own.
QX_API int32_t qxPickLabels(QxMatrix *labels, int32_t col, int32_t row, int32_t key,
                            __qx_point_ *out, int32_t size) noexcept
{
    QX_PRECONDITION(labels && out);
    QX_PRECONDITION(size >= 1);
    Plane p;
    if (!labels || !out || size < 1 || labels->dataType != QX_32SC1 || !planeOf(labels, 4, &p))
        return 0;
    if (col < 0 || row < 0 || col >= p.width || row >= p.height)
        return 0;
    clearLabel(labels, col, row);
    out[0] = {col, row};
    int32_t written = 1;
    // Picked elements become 0, so a key of 0 would meet them again.
    if (key == 0)
        return written;
    for (int32_t head = 0; head < written; ++head) {
        const __qx_point_ at = out[head];
        for (int s = 0; s < 4; ++s) {
            const int32_t x = at.x + kSteps[s].dx, y = at.y + kSteps[s].dy;
            if (x < 0 || y < 0 || x >= p.width || y >= p.height || loadLabel(labels, x, y) != key)
                continue;
            QX_PRECONDITION(written < size);
            if (written == size)
                return written;
            clearLabel(labels, x, y);
            out[written++] = {x, y};
        }
    }
    return written;
}

} // extern "C"
