/* Compiled as C99: the public header and its in-line fillers must work
 * from plain C. */
#include <qx/qx.h>

int colxFillFromC(int count);

/* Returns -1 if either container is not created, otherwise the number of failed checks, so 0 means
   every value went in and came back in order. */
int colxFillFromC(int count)
{
    QxSequence *seq = qxCreateSequenceEx(QX_KIND_CONTOUR, NULL);
    QxCluster *cl = qxCreateCluster(QX_32SC1, NULL);
    QxSequenceWriter sw;
    QxSequenceReader sr;
    QxClusterWriter cw;
    QxClusterReader cr;
    void *value;
    int32_t *elem;
    int i, bad = 0;

    if (!seq || !cl)
        return -1;
    qxdBeginWrite_(seq, &sw);
    qxdBeginWrite_(cl, &cw);
    for (i = 0; i < count; ++i) {
        int32_t v = i * 3;
        /* Values i + 1 travel as pointers, so each read can be compared with its position. */
        if (!qsqWriteValue_(&sw, (void *)(intptr_t)(i + 1)))
            ++bad;
        if (!qclWriteElem(&cw, &v))
            ++bad;
    }
    qxdEndWrite_(seq, &sw);
    qxdEndWrite_(cl, &cw);

    /* Counts are checked only after both writes are ended. */
    bad += qsqGetCount(seq) != count;
    bad += qclGetCount(cl) != count;
    qxdBeginRead_(seq, &sr, 0);
    for (i = 0; qsqReadNext_(&sr, &value); ++i)
        bad += (intptr_t)value != i + 1;
    qxdEndRead_(seq, &sr);
    bad += i != count;
    qxdBeginRead_(cl, &cr, 0);
    /* Reading stops at the first null element. */
    for (i = 0; (elem = (int32_t *)qclReadElem(&cr)) != NULL; ++i)
        bad += *elem != i * 3;
    qxdEndRead_(cl, &cr);
    bad += i != count;

    qxDestroySequence(seq);
    qxDestroyCluster(cl);
    return bad;
}
