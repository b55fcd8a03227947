// vector_attr.h - the hot loops of the filters are built twice, for the
// x86-64 baseline and for AVX2, and the loader picks the form the running
// processor offers (GCC's function multi-versioning).  Helpers they call
// are inlined into each form.
#ifndef QX_FILTRA_VECTOR_ATTR_H
#define QX_FILTRA_VECTOR_ATTR_H

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QXF_VECTOR __attribute__((target_clones("avx2", "default")))
#else
#define QXF_VECTOR
#endif

#endif // QX_FILTRA_VECTOR_ATTR_H
