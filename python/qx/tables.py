"""Feature tables as text: the CSV form the C host example prints.

32-bit floats (the centroid) are written with 9 significant digits and
doubles with 17, enough to give back the exact values, so two tables agree
as text only when every feature agrees.
"""
from ._qx import Error  # noqa: F401  (the package's error, for callers of this module)

FEATURES = ("area", "centroid_x", "centroid_y", "left", "top", "width", "height",
            "rect_right", "rect_bottom", "perimeter", "circularity", "slope", "density",
            "box_cx", "box_cy", "box_width", "box_height", "box_angle")
"""The blob features of BlobList.features(), in table order."""

COMMON_FEATURES = ("contour_length", "circularity_4pi")
"""The common definitions BlobList.features() adds after FEATURES: the outer
outline's length (cv2.arcLength) and 4 pi A / P^2 of that outline."""

GRAY_FEATURES = ("gray_sum", "gray_mean", "gray_std", "strength")
"""The gray measures BlobList.features(gray) adds after COMMON_FEATURES."""

_INTEGERS = {"area", "left", "top", "width", "height", "rect_right", "rect_bottom",
             "perimeter"}


def _format(name):
    if name in _INTEGERS:
        return lambda v: "%d" % int(v)
    if name.startswith("centroid"):
        return lambda v: "%.9g" % float(v)
    return lambda v: "%.17g" % float(v)


def format_table(columns):
    """CSV text of a feature table (the dict of BlobList.features()): a header,
    then one line per blob numbered from 1, columns in FEATURES order (and
    GRAY_FEATURES when the table has them), as the C host example prints it."""
    names = [n for n in FEATURES + GRAY_FEATURES if n in columns]
    formats = [_format(n) for n in names]
    count = len(next(iter(columns.values()))) if columns else 0
    lines = [",".join(["blob"] + names)]
    for i in range(count):
        lines.append(",".join([str(i + 1)] + [f(columns[n][i]) for n, f in zip(names, formats)]))
    return "\n".join(lines) + "\n"
