/*
 * fynd.h - template matching: where a small template fits best in a scene.
 *
 * Contents:
 *   record     QxMatchResult
 *   scores     qxCalcMinScore, qxMatchSingle
 *   searches   qxMatchPattern (grid), qxMatchPatternE1 (descent over the
 *              scene), qxMatchSingleE1, qxMatchSingleE2 (descent in a window)
 *
 * Images: scene and template are QIT_GRAY, or QIT_BIN (values 0 and 1) for
 * methods 1 and -1.  A template mask is a QIT_BIN image of the template's
 * size: every score then sums over the template pixels where the mask is
 * not 0.  A scene mask (pVeilScene) is a QIT_BIN image of the scene's size:
 * the descent searches only consider centres where it is not 0.  A mask of
 * another size or type is a caller error and gives no match (0.0 from the
 * functions that answer a score).
 *
 * Placements and centres: placement (x, y) lays the template's top-left
 * pixel on scene pixel (x, y); it is inside the scene when
 * 0 <= x <= sw - tw and 0 <= y <= sh - th.  Centre (cx, cy) stands for
 * placement (cx - tw/2, cy - th/2) (integer halves).  qxMatchPattern
 * reports placements, the descent searches and qxMatchSingle centres.
 *
 * Methods (t template pixel, s scene pixel under it; sums over the pixels
 * inside the template mask; n = tw x th, the box area, also with a mask):
 *    1  number of pixels where t and s differ (binary)     lower is better
 *    2  sum of |t - s|                                     lower is better
 *    3  sum of (t - s)^2                                   lower is better
 *    4  sum of t * s                                       higher is better
 *    5  sum of (t - mt)(s - ms), mt = (sum t) / n, ms = (sum s) / n
 *                                                          higher is better
 *   -4  (sum t*s) / sqrt((sum t^2)(sum s^2)); -1 when the root is <= 1e-11
 *   -5  covariance / sqrt((sum (t-mt)^2)(sum (s-ms)^2)); 0 when the root
 *       is <= 1e-9 (a flat template or scene patch)
 *   -1, -2, -3  scored as 1, 2, 3, normalised as each function says.
 * The worst value W of a method (an entry that was never scored holds it):
 * tw*th for 1, 255*tw*th for 2, 65025*tw*th for 3, 0 for 4, -1 for -4 and
 * 2^-126 (the smallest normal float) for 5 and -5.  The mask area is the
 * number of non-zero mask pixels (tw*th without a mask); area' is the mask
 * area, or 1 when it is below 2.  With a mask, the means of 5 and -5 keep
 * the box area: mt = (sum over the mask of t) / (tw*th), and likewise ms,
 * where a masked correlation coefficient elsewhere (OpenCV's
 * TM_CCOEFF_NORMED with a mask) takes the means over the mask pixels only;
 * the scores agree only for masks that are all 1.
 *
 * Exactness: every sum is accumulated exactly in integers, whatever the
 * template's size (the absolute differences, squares and products of bytes
 * are integers), and the scores are formed from the exact sums in double
 * precision: methods 1 to 4 give the exact sum; 5, -4 and -5 the exact
 * covariance, correlation or coefficient rounded a few times at most (a
 * template compared with itself scores exactly 1.0 by -4 and -5).  So the
 * order in which pixels are visited never changes a score, and every
 * search stores scores as doubles.  Templates of more than 2^32 pixels are
 * refused (no match, or 0.0).
 *
 * Results: an array of QxMatchResult and its capacity; functions fill it
 * from the front and answer the number filled.  The library never sets or
 * clears the calling thread's last error, but for one case: a 16-bit gray
 * image (QIT_GRAY16) is refused with the failure value and QX_ERR_BAD_TYPE.
 * It keeps no state between calls;
 * any number of threads may search the same images at once.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_FYND_H
#define QX_FYND_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* One found match: the template's top-left corner (qxMatchPattern) or its
 * centre (descent searches), and the score as each function reports it. */
typedef struct QxMatchResult {
    int32_t x;
    int32_t y;
    double score;
} QxMatchResult;

/* The normaliser of a method: area' for method 1, area' * 255 for methods
 * 2 and -3, area' * 65025 for method 3, 0.0 for every other code.  0.0 also
 * for a width or height below 1 and for a mask that is not a QIT_BIN image
 * of width x height pixels. */
QX_API double qxCalcMinScore(int32_t templWidth, int32_t templHeight, const QxImage *templMask,
                             int32_t method) QX_NOEXCEPT;

/* The score of the template centred on (cx, cy).  Methods -1, -2 and -3 are
 * divided by area', area' * 255 and area' * 65025 (a dissimilarity from 0
 * to 1); the others are raw.  When the placement leaves the scene: the
 * method's worst score, qxCalcMinScore for methods 1 to 5, -4 and -5 and
 * 1.0 (the worst dissimilarity) for -1, -2 and -3.  0.0 for null images,
 * types that do not fit the method, a bad mask or an unknown method. */
QX_API double qxMatchSingle(const QxImage *scene, int32_t cx, int32_t cy, const QxImage *templ,
                            const QxImage *templMask, int32_t method) QX_NOEXCEPT;

/* Grid search over placements.  Scores are kept in a matrix of
 * max(sw - tw, 1) x max(sh - th, 1) placements (the last placement column
 * and row of a scene larger than the template are not searched).  Steps:
 * sx = max(m, floor(tw * stepRatio)), sy likewise with th, m = 2 for
 * methods +-1, +-2 and 1 for the others (a step ratio of 0, below 0 or NaN
 * gives m).  searchMode 0 scores every placement on the (sx, sy) grid, 1
 * the grid of row 0, 2 the grid of column 0, any other value nothing.
 * Expansion: one pass over the matrix row by row (mode 1: row 0, mode 2:
 * column 0); each entry passing the refine test has its neighbours scored
 * (mode 0 the eight around it, mode 1 left and right, mode 2 above and
 * below), so a passing area grows to the right and downwards.
 *   refine test              accept test
 *   1, 2:  s <= floor(W*r)   s <= floor(a)          (a: absolute score)
 *   -1,-2: s <= floor(W*r)   s <= floor(W*a)
 *   3, -3: s <= area'*65025*r   s <= area'*65025*a
 *   4, 5, -4, -5: s >= r     s >= a
 * (s the raw score, r refineLimit, a acceptLimit; W for +-1, +-2 is the
 * box's).  Only scored placements pass a test; a NaN limit passes none.
 * capacity 1: the best scored placement (the first in row order among
 * equal ones) when it passes the accept test.  capacity above 1: the
 * passing placements form 4-connected regions (qxTransToClusterList);
 * regions of a single placement are dropped, at most the first 512 are
 * taken, each gives its best placement (the first in the region's point
 * order among equals), and they are ordered best first by a swap pass
 * (position i is swapped with each later position that is strictly
 * better).  Scores: raw, except -1 / area', -2 / (area' * 255) and
 * -3 / (area' * 65025).  Answers the number of results; 0 for null images,
 * unfit types, a bad mask, an unknown method, a null array, a capacity
 * below 1 or when memory runs out; -1 for methods +-1 and +-2 (0 for the
 * others) when the scene is narrower or lower than the template. */
QX_API int32_t qxMatchPattern(const QxImage *scene, const QxImage *templ, const QxImage *templMask,
                              int32_t method, int32_t searchMode, float stepRatio,
                              double refineLimit, double acceptLimit, QxMatchResult *results,
                              int32_t capacity) QX_NOEXCEPT;

/* Descent search over the whole scene; at most one match, reported by its
 * centre.  Steps sx = max(2, floor(tw * stepRatio)), sy likewise.  The
 * coarse pass scores the valid centres on the grid that starts at the
 * first valid column and row (columns outer, rows inner); from every coarse
 * centre strictly better than the limit L a descent looks at the eight
 * (or, with a half step of 0, two) centres half a step away, moves to the
 * best one that is strictly better if there is one, and halves the step,
 * until both half steps are 0.  The match is the best scored centre
 * strictly better than L, the first in column order (x outer, y inner)
 * among equals.  A centre is valid when its placement is inside the scene
 * and, with a scene mask, the mask is not 0 there; descents never leave
 * the valid centres.
 *   method  searched  limit L                     score reported
 *   1       1         floor(tw*th*limit)          raw
 *   2       2         floor(65025*tw*th*limit)    raw
 *   -1      1         floor(area'*limit)          1 - s / area'
 *   -2      2         floor(area'*255*limit)      1 - s / (area'*255)
 *   3, -3   3         area'*65025*limit           3 raw, -3: 1 - s / (area'*65025)
 *   4, 5, -4, -5      limit                       raw
 * The two 64-bit arguments are not read.  Answers 0 or 1; 0 for null
 * images, unfit types, bad masks, an unknown method, a null array or a
 * capacity below 1; -1 when the scene is narrower or lower than the
 * template. */
QX_API int32_t qxMatchPatternE1(const QxImage *scene, const QxImage *pVeilScene,
                                const QxImage *templ, const QxImage *templMask, int32_t method,
                                int64_t reserved1, float stepRatio, double scoreLimit,
                                int64_t reserved2, QxMatchResult *results,
                                int32_t capacity) QX_NOEXCEPT;

/* Descent search in a window of centres: from (x - searchWidth/2,
 * y - searchHeight/2) to (x + searchWidth/2, y + searchHeight/2) inclusive
 * around the centre read through x and y (floored halves; a negative width
 * or height gives an empty window), clipped to the valid centres.  The
 * method is folded (-1 to 1, -2 to 2, -3 to 3); N = qxCalcMinScore of the
 * folded method; the limit is scoreLimit * N when N > 0, else scoreLimit.
 * Steps max(1, floor(searchWidth * stepRatio)) and likewise with the
 * height; with both steps 1 every centre of the window is scored and no
 * descent is made (a descent may leave the window, never the valid
 * centres).  With a match its centre is written through x and y and the
 * answer is 1 - score / N when N > 0, else the raw score; without one the
 * position is left unchanged and the answer is 0.0, as for null images or
 * pointers, unfit types, bad masks or an unknown method. */
QX_API double qxMatchSingleE1(const QxImage *scene, const QxImage *pVeilScene, const QxImage *templ,
                              const QxImage *templMask, int32_t method, int32_t *x, int32_t *y,
                              int32_t searchWidth, int32_t searchHeight, float stepRatio,
                              float scoreLimit) QX_NOEXCEPT;

/* As qxMatchSingleE1 with the window given as an inclusive rectangle of
 * centres (steps from its width right - left + 1 and its height); a null
 * or inverted rectangle finds nothing. */
QX_API double qxMatchSingleE2(const QxImage *scene, const QxImage *pVeilScene, const QxImage *templ,
                              const QxImage *templMask, int32_t method, const __qx_rect *searchRect,
                              float stepRatio, float scoreLimit, int32_t *x,
                              int32_t *y) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_FYND_H */
