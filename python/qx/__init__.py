"""qx - the qx machine-vision SDK for Python.

The inspection road of the SDK over numpy arrays::

    import qx
    picture = qx.load("parts.png")                 # qx.Image
    gray = picture.cast(qx.GRAY)
    binary = qx.threshold(gray, qx.otsu_threshold(gray))
    with qx.label(binary, min_area=20) as blobs:   # qx.BlobList
        table = blobs.features(gray)               # dict of numpy columns
        for blob in blobs:
            print(blob.area, blob.centroid, blob.circularity)

Arrays.  Every function that takes an image takes a numpy uint8 array too,
as cv2 does: qx.label(a) on a 0/1 array, qx.threshold(gray_array, 128).
Where a binary image is expected, a 2-d array must hold only 0 and 1: a
0/255 mask is refused with a ValueError saying how to convert it
((a > 0).astype(numpy.uint8)), never read as 255 different things.

Pixels.  Images hold uint8 pixels: numpy shape (height, width) for binary
(0 and 1) and gray images, (height, width, 3) for RGB and (height, width, 4)
for RGBA, colour bytes blue first (B, G, R, A), as OpenCV keeps them.
Arrays from scikit-image, PIL or matplotlib are red first: pass them as
Image.from_array(a, order="rgb") (a copy, reordered), and get them back
with image.to_array(order="rgb").  Colour made gray (Image.cast,
threshold) weighs (19595 R + 38469 G + 7472 B) >> 16, that is 0.299,
0.587 and 0.114, truncated.

Files.  qx.load and qx.decode read PNG, JPEG, TIFF, GIF, WebP, BMP and PNM
straight into the image (other formats through FreeImage); a palette file
with colour entries loads as RGB.  A file cut short, damaged or without
image data raises qx.Error (QX_ERR_LOAD_FAILED); one above the load limits
(qx.set_load_limits, qx.load_limits: one pair for the process, by default
2**28 pixels and 1 GiB) raises QX_ERR_BAD_SIZE before anything is decoded.
Formats whose decoders are not checked against hostile files (EXR, JPEG
2000, camera RAW, PICT, IFF, MNG/JNG, PCD, fax G3) are read from trusted
files only: turn one on with qx.set_trusted_load_format("exr")
(process-wide).

Measures.  Some of the SDK's measures are not what the same names mean
elsewhere: a raw blob's perimeter counts boundary pixels, its circularity
is the moment ellipse's minor over major axis, and contour and cluster
blobs put their centroid at the centre of their minimum-area box.  The
feature table (BlobList.features) also has contour_length and
circularity_4pi, the common definitions (cv2.arcLength, 4 pi A / P^2), and
measures only the columns asked for with names=[...].
``Image.from_array(a)`` makes an image that views the array's memory without
a copy when ``a`` is C-contiguous (else ValueError); ``copy=True`` copies
from any layout.  ``Image.to_array()`` (and ``numpy.asarray(image)``) views
the image's pixels without a copy, row padding left out.  Views keep what
they look at alive: an array from ``to_array()`` stays valid after the image
is closed, and a view image keeps its array.

Errors.  A failure the SDK reports raises ``qx.Error`` with ``code`` (the
negative QX_ERR_* code of the calling thread's last error), ``name`` and
``text``.  Input refused before the SDK is called raises TypeError (a wrong
dtype or image type) or ValueError (a wrong shape or channel count, a
non-contiguous array for a view, an object already closed).

Lifetime.  Every object releases its SDK object when Python drops it;
``close()`` or a ``with`` block releases it at once, after which using the
object raises ValueError.  Nothing is released twice.

Filters and transforms.  ``qx.median(image, k)``, ``qx.box``,
``qx.gaussian(image, sigma)`` give new images; ``qx.sobel(image, dx, dy)``,
``qx.scharr`` and ``qx.laplacian`` give int16 arrays shaped like the image
(``qx.magnitude`` and ``qx.direction`` of two of them, float32).
``qx.resize(image, width, height, interpolation="bilinear")``,
``qx.rotate(image, angle, centre=None, expand=False)`` (degrees,
counter-clockwise on the screen), ``qx.warp_affine(image, matrix, size)`` and
``qx.warp_perspective`` use OpenCV's pixel-centre convention, so results agree
with cv2's; ``qx.affine_from_points`` and ``qx.perspective_from_points`` make
the matrices.  Borders repeat the edge pixel; warps fill from ``fill``.

Thresholds and morphology.  ``qx.threshold(image, level)`` sets the pixels at
or above level; ``compare=`` picks "above", "below", "at_or_below" or
"between" (with ``level2``), and ``method="otsu"`` or ``"triangle"`` computes
the level (``qx.threshold_level``), which belongs to the dark class.
``qx.adaptive_threshold``, ``qx.erode / dilate / open / close / morphology``
with ``qx.element("rect" | "ellipse" | "cross", w, h)`` or a numpy array,
``qx.fill_holes``, ``qx.remove_small``, ``qx.keep_largest``, ``qx.thin``,
``qx.distance_transform`` (a float32 array) and ``qx.split_touching`` give the
same results as OpenCV's functions of those names where OpenCV has one.
Binary arguments given as numpy arrays must hold 0 and 1: a 0/255 mask is
refused with a ValueError rather than read as 255-valued blobs.

Gauging.  ``qx.measure_edges(image, centre, angle, length, half_width)``
finds edges to a fraction of a pixel along a measuring rectangle (the mean
profile across its width, Gaussian-derivative edges: ``qx.Edge`` with x, y,
distance and amplitude); ``measure_pairs`` pairs them into widths, and the
``_arc`` forms measure along annular arcs.  ``qx.find_line`` and
``qx.find_circle`` lay a rake or spokes across an expected side or rim and
fit the edges robustly (``found.geometry``, ``rms``, ``inliers``,
``outliers``).  ``qx.edges_subpix`` answers sub-pixel Canny-style edge chains
as (N, 2) arrays, and ``qx.fit_line``, ``fit_circle`` and ``fit_ellipse`` fit
(N, 2) points (``method`` 'lsq', 'huber', 'tukey' or 'algebraic').  Pixel
centres are at integer coordinates; angles turn from +x towards +y.

Threads.  Loading, saving, conversions, thresholds, labelling, contour
tracing, histograms and feature tables run without the GIL, so several
Python threads inspect images in parallel.  Images are never changed in
place by the SDK calls here; one mask, blob list or bank should be changed
by one thread at a time.

16-bit gray.  A 2-d uint16 array is a 16-bit gray image (``qx.GRAY16``).
The thresholds (levels 0..65535), the morphology, ``qx.median``,
``qx.box``, ``qx.gaussian`` and ``qx.resize`` take it and answer 16-bit
images; ``qx.sobel``, ``qx.scharr`` and ``qx.laplacian`` answer int32 arrays
(its derivatives pass 16 bits), which ``qx.magnitude`` and ``qx.direction``
take too; the gauging reads its levels as they are, so amplitudes and
thresholds are in those levels.  Shape models and the binary clean-up stay
8-bit: convert first with ``image.to_gray8(window=(low, high))`` (or
``shift=``, or the image's own range); ``Image.to_gray16`` and
``Image.range16`` go the other way and give the levels in use.

Shape models.  ``qx.ShapeModel(template, angle_start=-180, angle_extent=360,
scale_min=1.0, scale_max=1.0, ...)`` learns a gray template's edges;
``model.find(scene, min_score=0.7, max_matches=1, max_overlap=0.5)`` answers
the instances as ``ShapeMatch`` records (x, y of the template's centre, angle
in degrees counter-clockwise on the screen, scale, score) to a fraction of a
pixel and a degree; ``model.points(match)`` places the model's edge points for
drawing; ``save``/``load`` and ``to_bytes``/``from_bytes`` keep a model.
"""
from . import _qx
from ._qx import *  # noqa: F401,F403
from ._qx import Error, version  # noqa: F401

from .tables import COMMON_FEATURES, FEATURES, GRAY_FEATURES, format_table  # noqa: F401

# Every public name, so that help(qx) and `from qx import *` show them all.
__all__ = sorted([n for n in dir(_qx) if not n.startswith("_")] +
                 ["COMMON_FEATURES", "FEATURES", "GRAY_FEATURES", "format_table"])
