// labels.cpp - connected components of binary images as label matrices and
// label lists, and picking one component out of a label matrix.
//
//   qxConvertBinToLabel     two raster passes with label merging
//   qxConvertBinToLabelE2   flood fill into a label matrix
//   qxConvertBinToLabelE1   flood fill into a list of components
//   qxConvertBinToLabelE3   kept in the interface, not implemented
//   qxDestroyLabelList, qxPickLabels
//
// Results (matrices, nodes, point arrays) come from the matrix library and
// the memory pool; work tables are standard containers, and running out of
// memory anywhere frees everything and answers null.
#include <qx/heapo.h>
#include <qx/survo.h>

#include "stats_internal.h"

#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

using namespace qx::survo;

namespace {

struct Step {
    int32_t dx, dy;
};

// Right, left, up, down; then lower-left, upper-left, upper-right,
// lower-right for 8-connectivity.
constexpr Step kSteps[8] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};

struct MatrixDeleter {
    void operator()(QxMatrix *m) const noexcept { qxDestroyMatrix(m); }
};
using MatrixPtr = std::unique_ptr<QxMatrix, MatrixDeleter>;

struct ListDeleter {
    void operator()(QxLabelNode *head) const noexcept { qxDestroyLabelList(head); }
};
using ListPtr = std::unique_ptr<QxLabelNode, ListDeleter>;

// A readable QIT_BIN image of at least the given size.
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
    return reinterpret_cast<int32_t *>(m->data.ptr + y * m->pitch);
}

// ---- flood fill ---------------------------------------------------------

// Breadth-first fill of one component from (x0, y0).  visit(x, y) answers
// whether the pixel joins (and marks it); the queue doubles as the list of
// the component's positions in fill order.
template <typename Visit>
void fillComponent(const Plane &p, int32_t x0, int32_t y0, int steps, Visit visit,
                   std::vector<__qx_point_> &queue)
{
    queue.clear();
    queue.push_back({x0, y0});
    for (size_t head = 0; head < queue.size(); ++head) {
        const __qx_point_ at = queue[head];
        for (int s = 0; s < steps; ++s) {
            const int32_t x = at.x + kSteps[s].dx, y = at.y + kSteps[s].dy;
            if (x < 0 || y < 0 || x >= p.width || y >= p.height)
                continue;
            if (visit(x, y))
                queue.push_back({x, y});
        }
    }
}

MatrixPtr fillLabels(const Plane &p, int steps, int32_t *components)
{
    MatrixPtr m = newLabelMatrix(p);
    if (!m)
        return nullptr;
    qxmZero(m.get());
    std::vector<__qx_point_> queue;
    int32_t label = 0;
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t *row = p.row(y);
        int32_t *labels = labelRow(m.get(), y);
        for (int32_t x = 0; x < p.width; ++x) {
            if (!row[x] || labels[x])
                continue;
            ++label;
            labels[x] = label;
            fillComponent(p, x, y, steps,
                          [&](int32_t nx, int32_t ny) {
                              int32_t *l = labelRow(m.get(), ny) + nx;
                              if (*l || p.row(ny)[nx] != 1)
                                  return false;
                              *l = label;
                              return true;
                          },
                          queue);
        }
    }
    *components = label;
    return m;
}

QxLabelNode *newNode(int32_t label, const std::vector<__qx_point_> &points) noexcept
{
    auto *node = static_cast<QxLabelNode *>(qxAlloc(sizeof(QxLabelNode)));
    if (!node)
        return nullptr;
    const int64_t bytes = static_cast<int64_t>(points.size() * sizeof(__qx_point_));
    node->pPtArr = static_cast<__qx_point_ *>(qxAlloc(bytes));
    if (!node->pPtArr) {
        qxFree(node);
        return nullptr;
    }
    std::memcpy(node->pPtArr, points.data(), static_cast<size_t>(bytes));
    node->label = label;
    node->count = static_cast<int32_t>(points.size());
    node->next = nullptr;
    return node;
}

ListPtr fillList(const Plane &p, int steps, int32_t *components)
{
    // A private copy of the pixels: a pixel is cleared once it is taken.
    std::vector<uint8_t> copy(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(&copy[static_cast<size_t>(y) * p.width], p.row(y), static_cast<size_t>(p.width));
    auto at = [&](int32_t x, int32_t y) -> uint8_t & {
        return copy[static_cast<size_t>(y) * p.width + x];
    };
    ListPtr head;
    QxLabelNode *tail = nullptr;
    std::vector<__qx_point_> queue;
    int32_t label = 0;
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            if (!at(x, y))
                continue;
            ++label;
            at(x, y) = 0;
            fillComponent(p, x, y, steps,
                          [&](int32_t nx, int32_t ny) {
                              uint8_t &v = at(nx, ny);
                              if (v != 1)
                                  return false;
                              v = 0;
                              return true;
                          },
                          queue);
            QxLabelNode *node = newNode(label, queue);
            if (!node)
                return nullptr;
            if (tail)
                tail->next = node;
            else
                head.reset(node);
            tail = node;
        }
    }
    *components = label;
    return head;
}

// ---- two raster passes ----------------------------------------------------

// The ordered table of label pairs (from, to) met in one scan, each pair
// recorded once.
class PairTable {
public:
    void add(int32_t from, int32_t to)
    {
        uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) |
                       static_cast<uint32_t>(to);
        if (seen_.insert(key).second)
            pairs_.push_back({from, to});
    }
    bool empty() const noexcept { return pairs_.empty(); }
    const std::vector<std::pair<int32_t, int32_t>> &pairs() const noexcept { return pairs_; }

private:
    std::vector<std::pair<int32_t, int32_t>> pairs_;
    std::unordered_set<uint64_t> seen_;
};

// Replaces, pair after pair in table order, every element holding `from` by
// `to`.  The replacements are composed on the labels first (union-find of
// the labels that have come to share a value), then the matrix is rewritten
// once, which gives the same matrix as rewriting it once per pair.
void mergePairs(QxMatrix *m, int32_t labels, const PairTable &table)
{
    std::vector<int32_t> parent(static_cast<size_t>(labels) + 1);
    std::vector<int32_t> value(static_cast<size_t>(labels) + 1);
    std::vector<int32_t> owner(static_cast<size_t>(labels) + 1); // value -> set, or 0
    for (int32_t v = 0; v <= labels; ++v)
        parent[v] = value[v] = owner[v] = v;
    auto find = [&](int32_t s) {
        while (parent[s] != s)
            s = parent[s] = parent[parent[s]];
        return s;
    };
    for (const auto &[from, to] : table.pairs()) {
        int32_t s = owner[from];
        if (s == 0)
            continue;
        owner[from] = 0;
        int32_t t = owner[to];
        if (t != 0) {
            parent[s] = t;
            s = t;
        }
        value[s] = to;
        owner[to] = s;
    }
    for (int32_t y = 0; y < m->height; ++y) {
        int32_t *row = labelRow(m, y);
        for (int32_t x = 0; x < m->width; ++x)
            if (row[x])
                row[x] = value[find(row[x])];
    }
}

// First pass: -1 marks a set pixel still to label; a pixel takes the upper
// label when there is one, else the left one, else a new one; two different
// neighbours record (left, upper).  Answers the number of labels given.
int32_t firstPass(const Plane &p, QxMatrix *m, PairTable &table)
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
            if (!left && !up)
                row[x] = ++next;
            else
                row[x] = up ? up : left;
            if (left && up && left != up)
                table.add(left, up);
        }
    }
    return next;
}

// Later scans: neighbours that still differ are recorded so that the left
// label gives way to the one right of it and a label gives way to the one
// above it, as in the first pass.
void collectConflicts(QxMatrix *m, PairTable &table)
{
    for (int32_t y = 0; y < m->height; ++y) {
        const int32_t *row = labelRow(m, y);
        const int32_t *above = y > 0 ? labelRow(m, y - 1) : nullptr;
        for (int32_t x = 0; x < m->width; ++x) {
            const int32_t c = row[x];
            if (!c)
                continue;
            if (x > 0 && row[x - 1] && row[x - 1] != c)
                table.add(row[x - 1], c);
            if (above && above[x] && above[x] != c)
                table.add(c, above[x]);
        }
    }
}

int32_t largestLabel(const QxMatrix *m) noexcept
{
    int32_t best = 0;
    for (int32_t y = 0; y < m->height; ++y) {
        const int32_t *row = reinterpret_cast<const int32_t *>(m->data.ptr +
                                                               static_cast<int64_t>(y) * m->pitch);
        for (int32_t x = 0; x < m->width; ++x)
            best = std::max(best, row[x]);
    }
    return best;
}

MatrixPtr rasterLabels(const Plane &p, int32_t *maxLabel)
{
    MatrixPtr m = newLabelMatrix(p);
    if (!m)
        return nullptr;
    PairTable first;
    const int32_t labels = firstPass(p, m.get(), first);
    if (labels == 0)
        return nullptr;
    mergePairs(m.get(), labels, first);
    for (;;) {
        PairTable again;
        collectConflicts(m.get(), again);
        if (again.empty())
            break;
        mergePairs(m.get(), labels, again);
    }
    *maxLabel = largestLabel(m.get());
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
    KeepLastError keep; // the matrix library reports through it
    if (maxLabel)
        *maxLabel = 0;
    Plane p;
    if (!binaryPlane(image, &p) || p.width <= 2 || p.height <= 2)
        return nullptr;
    try {
        int32_t largest = 0;
        MatrixPtr m = rasterLabels(p, &largest);
        if (m && maxLabel)
            *maxLabel = largest;
        return m.release();
    } catch (...) {
        return nullptr;
    }
}

QX_API QxMatrix *qxConvertBinToLabelE2(const QxImage *image, int32_t eightConnected,
                                       int32_t *count) noexcept
{
    KeepLastError keep; // the matrix library reports through it
    if (count)
        *count = 0;
    Plane p;
    if (!binaryPlane(image, &p) || (p.width == 1 && p.height == 1))
        return nullptr;
    try {
        int32_t components = 0;
        MatrixPtr m = fillLabels(p, eightConnected ? 8 : 4, &components);
        if (m && count)
            *count = components;
        return m.release();
    } catch (...) {
        return nullptr;
    }
}

QX_API QxLabelNode *qxConvertBinToLabelE1(const QxImage *image, int32_t eightConnected,
                                          int32_t *count) noexcept
{
    KeepLastError keep; // the matrix library reports through it
    if (count)
        *count = 0;
    Plane p;
    if (!binaryPlane(image, &p) || (p.width == 1 && p.height == 1))
        return nullptr;
    try {
        int32_t components = 0;
        ListPtr head = fillList(p, eightConnected ? 8 : 4, &components);
        if (head && count)
            *count = components;
        return head.release();
    } catch (...) {
        return nullptr;
    }
}

QX_API QxMatrix *qxConvertBinToLabelE3(const QxImage *, int32_t, int32_t *) noexcept
{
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
