/*
 * kernx.h - vision kernels: outline tracing of binary images, the
 * minimum-area rotated box of a point set, raw image moments and a direct
 * least-squares ellipse fit.
 *
 * Contents:
 *   QxGccDescriptor, iqxGetContourChain, iqxReleaseGccDescriptor,
 *                       iqxTraceContourChains (the same chains to a callback)
 *   iqxGetBoundBoxE2    minimum-area rotated rectangle of points
 *   iqxCalcMoment       raw moments m00, m01, m10 of an image
 *   iqxFitEllipseE1     ellipse through points (direct least squares)
 *   iqxAdjustHSV        hue rotation, value and saturation changes
 *   iqxAdjustBrightYIQ  luma offset and chroma gains in YIQ
 *   iqxBlurGs           Gaussian blur
 *   iqxSharpenGs        unsharp mask on the same blur
 *   iqxDefog            haze removal (dark channel prior, guided filter)
 *
 * Coordinates: x is the column, y the row, growing down; a pixel (x, y) has
 * its centre at (x, y).  Angles are in degrees; a positive angle turns from
 * +x towards +y (clockwise on the screen).
 *
 * These kernels never touch the per-thread last error, except to refuse a
 * 16-bit gray image (QIT_GRAY16) with QX_ERR_BAD_TYPE and the failure value.  They keep no state
 * between calls and may run on different images from any number of threads.
 *
 * ---- Outline tracing ---------------------------------------------------------
 *
 * iqxGetContourChain(image, flag, mode, param, seq) follows the borders of
 * the objects of a QIT_BIN image (any non-zero pixel is set) with the
 * border-following method of Suzuki and Abe: one raster scan that starts a
 * border wherever it meets a set pixel with a clear left neighbour on an
 * untraced outer border, or a set pixel with a clear right neighbour on an
 * untraced hole border, and walks it all the way round at once.  Each
 * border is traced exactly once.  The pixels beyond the image count as
 * clear, so objects at the image edge are traced along it.
 *
 * flag     0  outer borders only: one outline per object (connected set of
 *             set pixels), objects lying in the holes of others included;
 *          1  all borders: the outer border of every object and the border
 *             of every hole (a connected set of clear pixels enclosed by an
 *             object).
 *          Other values are refused.
 *
 * mode     connectivity of the objects and form of the chain:
 *          0  4-connected objects; a chain of border pixels, consecutive
 *             points 4-neighbours.
 *          1  8-connected objects; a chain of border pixels, consecutive
 *             points 8-neighbours.  (The usual choice.)
 *          2  as 1, compressed: only the end points of the horizontal,
 *             vertical and diagonal runs of the chain are kept.
 *          3  as 0, compressed to the end points of the runs.
 *          4  8-connected objects; the crack outline: the corners of the
 *             pixel edges that separate the object from the traced
 *             background, in corner coordinates (the corner (x, y) is the
 *             top-left corner of pixel (x, y)), consecutive points one unit
 *             apart.  Its polygon area is exact: the outer outline of a
 *             hole-free object encloses exactly its number of pixels.
 *          5  as 4 for 4-connected objects.
 *          The background is 4-connected around 8-connected objects and
 *          8-connected around 4-connected ones, so outer and hole borders
 *          never cross.  Other values are refused.
 *
 * param    a set of option bits:
 *          1  orientation: set, outer borders run counterclockwise on the
 *             screen (down the left side first) and hole borders clockwise;
 *             clear, every chain runs the other way round.  The chain
 *             starts at the same point either way.
 *          2  single pixels: set, an object of one pixel gives a chain of
 *             one point (four corners in modes 4 and 5); clear, such objects
 *             are left out.
 *          4  frame objects: set, objects that touch the image frame are
 *             traced like any other; clear, they are left out together
 *             with their holes.
 *          Higher bits are ignored; 7 keeps everything.
 *
 * A chain starts where the scan met its border: an outer border at its
 * first pixel in raster order, a hole border at the set pixel just left of
 * the hole's first pixel in raster order (crack outlines at a corner of
 * that pixel; compressed chains keep that point too).  It lists the border
 * once round, without repeating its first point at the end.  Where a
 * border passes a pixel twice (one-pixel-wide parts, diagonal touches) the
 * pixel appears once per pass.  Chains are appended in the order the scan
 * (top to bottom, left to right) meets their start points.
 *
 * The image must be a QIT_BIN image with width and height above 2 and
 * pixels in memory, and seq a sequence (colx.h), normally empty.  Each
 * outline is appended to seq, through its writer, as one value: a pointer
 * to a QxGccDescriptor that the caller hands back, once, to
 * iqxReleaseGccDescriptor.  Returns the number of descriptors appended; 0
 * when the image holds no outline; -1 for refused arguments and when
 * memory runs out (then nothing is left appended: the sequence is as it was
 * given).  The image itself is only read.
 */
#ifndef QX_KERNX_H
#define QX_KERNX_H

#include "colx.h"
#include "qxtypes.h"

QX_BEGIN_DECLS

/* One traced outline.  The descriptor and its points are one block of the
 * memory pool, owned by whoever holds the descriptor until it is released. */
typedef struct QxGccDescriptor {
    int32_t count;        /* number of points, above 0 */
    int32_t bHole;        /* 1 for the border of a hole, 0 for an outer border */
    int32_t mode;         /* the tracing mode that made it (0 to 5) */
    int32_t reserved;     /* 0 */
    __qx_point_ *pPoints; /* count points in chain order, image coordinates */
} QxGccDescriptor;

QX_API int32_t iqxGetContourChain(const QxImage *image, int32_t flag, int32_t mode, int32_t param,
                                  QxSequence *seq) QX_NOEXCEPT;

/* Frees a descriptor and its points.  Null is ignored. */
QX_API void iqxReleaseGccDescriptor(QxGccDescriptor *desc) QX_NOEXCEPT;

/* Receives one traced chain: count points (valid only during the call) and
 * hole 1 for the border of a hole, 0 for an outer border.  Answers 0 to
 * stop the trace (its own memory ran out), anything else to go on. */
typedef int32_t (*QxChainCallback)(void *context, const __qx_point_ *points, int32_t count,
                                   int32_t hole);

/* Traces like iqxGetContourChain (same image, flag, mode and param, the
 * same chains in the same order) but hands each chain to callback instead
 * of a sequence, with no descriptor made.  Returns the number of chains
 * handed over; -1 for refused arguments (a null callback too), when memory
 * runs out or when the callback stopped the trace (the chains already
 * handed over are then the callback's to undo). */
QX_API int32_t iqxTraceContourChains(const QxImage *image, int32_t flag, int32_t mode,
                                     int32_t param, QxChainCallback callback,
                                     void *context) QX_NOEXCEPT;

/* The minimum-area rectangle that holds all count points (the convex hull
 * turned with rotating calipers).  The box's width is its side along the
 * direction angle, its height the side across it; angle lies in [0, 90).
 * Among boxes of equal area the one with the smallest angle is chosen, so
 * an axis-parallel set gives angle 0 with width along x.  Points are pixel
 * centres, so a filled 10 x 10 square of pixels gives a 9 x 9 box.  One
 * point gives a box of size 0 at it; points on one line a box of height 0
 * (width 0 when the line is vertical).  A null array or a count of 0 or
 * less gives the all-zero box. */
QX_API __qx_box2d_ iqxGetBoundBoxE2(const __qx_point_ *points, int32_t count) QX_NOEXCEPT;

/* Raw moments of a one-byte image (QIT_BIN or QIT_GRAY): m00 = sum of the
 * pixel values v, m01 = sum of y * v, m10 = sum of x * v, over the whole
 * image and computed exactly.  Returns 1; 0 (outputs set to 0 where given)
 * for another type or an image without pixels.  Each output may be null. */
QX_API int32_t iqxCalcMoment(const QxImage *image, double *m00, double *m01,
                             double *m10) QX_NOEXCEPT;

/* Fits an ellipse to count points (5 or more) by the direct least-squares
 * method of Fitzgibbon, Pilu and Fisher in the numerically stable form of
 * Halir and Flusser: the conic a x^2 + b xy + c y^2 + d x + e y + f = 0 of
 * least algebraic error under the constraint 4ac - b^2 = 1, which is always
 * an ellipse when the points do not lie on a line or a degenerate conic.
 *
 * mode is a set of option bits:
 *   1  normalise: the points are centred on their mean and scaled to unit
 *      mean distance before fitting (recommended: far coordinates then
 *      lose no precision).
 *   2  major axis first: width is the major (longer) axis and angle is the
 *      direction of the major axis in [0, 180).  Without it, angle lies in
 *      [0, 90) and width is the axis along that direction.
 * Mode 3 uses both.
 *
 * On success ellipse receives the centre, the full axis lengths and the
 * angle, and the result is 1.  Otherwise the result is 0 and ellipse (when
 * given) is set to all zeros: a null array or output, fewer than 5 points,
 * or points whose best conic is no proper ellipse (all on a line, for
 * example). */
QX_API int32_t iqxFitEllipseE1(const __qx_point_ *points, int32_t count, int32_t mode,
                               __qx_box2d_ *ellipse) QX_NOEXCEPT;

/* ---- Enhancement kernels ----------------------------------------------
 *
 * Each works in place on the image's pixels and returns 1 when it has
 * done its work (an amount or strength that changes nothing included).
 * Otherwise it leaves every byte of the image as it was and returns one of
 * these codes (the values of QX_ERR_*; the thread's last error is not
 * touched):
 *   QX_ERR_BAD_ARGUMENT  (-3) null image, NaN or infinite amount, unknown
 *                             component
 *   QX_ERR_OUT_OF_RANGE  (-7) an amount or strength outside its range
 *   QX_ERR_BAD_TYPE      (-6) an image type the kernel does not take
 *   QX_ERR_BAD_SIZE      (-5) an image without pixels, or whose rows do
 *                             not lie inside its block
 *   QX_ERR_NO_MEMORY     (-2) no memory for the working rows
 * Arguments are checked in the order of this list.  Views are worked on
 * like owning images: their pixels change.  Rows are reached through the
 * image's pitch, so padded, unpadded and view rows all work; padding bytes
 * are never touched.  In QIT_RGBA images the alpha byte is never changed.
 * Bytes are rounded half up and saturate at 0 and 255.
 */

/* component 0, hue: amount is a rotation of the hue in degrees, any finite
 *   value (taken modulo 360); positive turns red towards yellow and green.
 *   Value and saturation are kept, so 0 and 360 give the image back.
 * component 1, value (the largest of R, G, B): amount is a percentage in
 *   [-100, 100]; a negative one scales the value down (-100: black), a
 *   positive one moves it towards 255 by that share of the distance
 *   (100: the brightest colour of the same hue and saturation).
 * component 2, saturation: amount is a percentage in [-100, 100] applied
 *   the same way to the saturation (-100: gray of the same value; 100:
 *   full saturation, except grays, which have no hue and stay gray).
 * Works on QIT_RGB and QIT_RGBA images; the colour is converted to HSV and
 * back in 64-bit floats, so an amount that changes nothing gives exactly
 * the same bytes. */
QX_API int32_t iqxAdjustHSV(QxImage *image, int32_t component, double amount) QX_NOEXCEPT;

/* Works in the YIQ space of NTSC (Y = 0.299 R + 0.587 G + 0.114 B,
 * I = 0.596 R - 0.274 G - 0.322 B, Q = 0.211 R - 0.523 G + 0.312 B):
 *   brightness  added to Y, in levels, -255 to 255;
 *   iGain       change of I (the orange-blue axis) in percent, -100 to 100:
 *               I is multiplied by 1 + iGain / 100;
 *   qGain       the same for Q (the purple-green axis).
 * -100 for both gains gives the gray image of the luma Y; 0, 0, 0 gives the
 * image back unchanged.  Works on QIT_RGB and QIT_RGBA images; exact in
 * fixed point with 16 fractional bits. */
QX_API int32_t iqxAdjustBrightYIQ(QxImage *image, int32_t brightness, int32_t iGain,
                                  int32_t qGain) QX_NOEXCEPT;

/* Gaussian blur of standard deviation sigma = strength / 10 pixels;
 * strength 1 to 1000 (sigma 0.1 to 100).  The kernel reaches ceil(3 sigma)
 * pixels each way and is applied along rows, then along columns; pixels
 * beyond the image repeat the nearest edge pixel (replicate rule).
 * Fixed point: the weights are multiples of 2^-15 that sum to exactly 1,
 * the row pass keeps 6 fractional bits, both passes round half up; a flat
 * image stays exactly flat, and the bytes differ from the exact Gaussian
 * of the same reach only by that rounding (at most a level on natural and
 * noise pictures).  A strength whose kernel has no weight beyond the centre (at
 * or below 2) changes nothing.  Works on QIT_GRAY, QIT_RGB and QIT_RGBA
 * images, each colour channel on its own.  Cost grows with strength. */
QX_API int32_t iqxBlurGs(QxImage *image, int32_t strength) QX_NOEXCEPT;

/* Unsharp mask: each byte p becomes 2 p - b, for b the byte's blur by
 * iqxBlurGs with the same strength (computed from the blur's fixed-point
 * sum before its rounding), rounded half up and saturated.  strength 1 to
 * 1000 as for the blur: it sets the size of the detail that is enhanced.
 * Same image types and rules as iqxBlurGs. */
QX_API int32_t iqxSharpenGs(QxImage *image, int32_t strength) QX_NOEXCEPT;

/* Haze removal by the dark channel prior (He, Sun and Tang), with the
 * transmission refined by a guided filter (He, Sun and Tang) computed on a
 * reduced copy (the fast guided filter) and brought back to full size:
 *   1. the image is reduced by box averaging by an integer factor s, the
 *      smallest that makes its shorter side at most 512 pixels;
 *   2. dark channel: the smallest channel value over a 15 x 15 patch of
 *      the reduced image;
 *   3. airlight A: per channel, the mean colour of the brightest 0.1 % of
 *      the dark channel's pixels (at least one), at least 1 / 255;
 *   4. transmission t = 1 - 0.95 * dark channel of I / A;
 *   5. t refined by a guided filter of radius 30 and regularisation 0.001
 *      with the reduced gray image as guide; its linear coefficients are
 *      interpolated bilinearly to full size and applied to the full-size
 *      gray image;
 *   6. each channel J = (I - A) / max(t, 0.1) + A.
 * Works on QIT_GRAY, QIT_RGB and QIT_RGBA images (the guide of a colour
 * image is the mean of its three channels).  A haze-free picture changes
 * little; a hazy one gains contrast and colour. */
QX_API int32_t iqxDefog(QxImage *image) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_KERNX_H */
