// Helpers shared by the collection tests.
#ifndef QX_TESTS_COLX_HELPERS_H
#define QX_TESTS_COLX_HELPERS_H

#include <qx/qx.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace colxtest {

inline void *V(intptr_t v)
{
    return reinterpret_cast<void *>(v);
}

inline intptr_t I(const void *p)
{
    return reinterpret_cast<intptr_t>(p);
}

struct SeqDeleter {
    void operator()(QxSequence *s) const { qxDestroySequence(s); }
};
using Seq = std::unique_ptr<QxSequence, SeqDeleter>;

// Values from first to last, after checking every link, the ends and the
// count against each other.
inline std::vector<intptr_t> values(const QxSequence *seq, bool *consistent = nullptr)
{
    std::vector<intptr_t> out;
    bool ok = (seq->first == nullptr) == (seq->last == nullptr) &&
              (seq->first == nullptr) == (seq->total == 0);
    const QxSequenceNode *prev = nullptr;
    for (const QxSequenceNode *n = seq->first; n; prev = n, n = n->next) {
        ok = ok && n->prev == prev;
        out.push_back(I(n->value));
    }
    ok = ok && prev == seq->last && static_cast<int32_t>(out.size()) == seq->total;
    if (consistent)
        *consistent = ok;
    return out;
}

inline Seq filled(std::vector<intptr_t> vals, QxRecycler recycler = nullptr)
{
    Seq s(qxCreateSequence(recycler));
    for (intptr_t v : vals)
        qsqAddLast_(s.get(), V(v));
    return s;
}

// A recycler that records what it is given (one test at a time).
inline std::vector<intptr_t> &recycled()
{
    static std::vector<intptr_t> seen;
    return seen;
}

inline void recordValue(void *value)
{
    recycled().push_back(I(value));
}

} // namespace colxtest

#endif
