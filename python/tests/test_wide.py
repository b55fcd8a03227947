"""16-bit gray images (uint16 arrays) through the thresholds, morphology,
filters and gauging, compared with cv2 on CV_16U where it is installed."""
import numpy as np
import pytest

import qx

try:
    import cv2
except ImportError:  # the comparisons skip without OpenCV
    cv2 = None

needs_cv2 = pytest.mark.skipif(cv2 is None, reason="python3-opencv is not installed")


def scene16(h=57, w=83, seed=5):
    """A 12-bit camera's picture: shading, an off-centre disc, noise; not square."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:h, 0:w]
    disc = ((x - 0.37 * w) ** 2 + (y - 0.61 * h) ** 2) < w * w / 16
    v = 900 + 9.0 * x - 4.0 * y + 1800 * disc
    return np.clip(v + rng.integers(-150, 151, (h, w)), 0, 4095).astype(np.uint16)


def test_thresholds_take_uint16_levels():
    a = scene16()
    for compare, want in [("above", a > 3000), ("at_or_below", a <= 3000),
                          ("between", (a >= 1000) & (a <= 3000))]:
        got = qx.threshold(a, 1000 if compare == "between" else 3000, compare=compare,
                           level2=3000)
        np.testing.assert_array_equal(got.to_array(), want * 1, err_msg=compare)
    level = qx.threshold_level(a, "otsu")
    assert 255 < level < 4096
    if cv2 is not None:
        assert level == int(cv2.threshold(a, 0, 1, cv2.THRESH_BINARY | cv2.THRESH_OTSU)[0])
    np.testing.assert_array_equal(qx.threshold(a, method="otsu").to_array(), (a > level) * 1)
    out = qx.adaptive_threshold(a, 11, 20.0)
    assert out.type == qx.BIN and out.to_array().shape == a.shape


@needs_cv2
def test_morphology_of_uint16_equals_cv2():
    a = scene16()
    k = cv2.getStructuringElement(cv2.MORPH_ELLIPSE, (7, 5))
    for op, cv_op in [("erode", cv2.MORPH_ERODE), ("dilate", cv2.MORPH_DILATE),
                      ("open", cv2.MORPH_OPEN), ("tophat", cv2.MORPH_TOPHAT),
                      ("gradient", cv2.MORPH_GRADIENT)]:
        got = qx.morphology(a, k, op).to_array()
        assert got.dtype == np.uint16
        np.testing.assert_array_equal(got, cv2.morphologyEx(a, cv_op, k), err_msg=op)


def test_functions_for_binary_images_refuse_uint16():
    img = qx.Image.from_array(scene16())
    assert img.type == qx.GRAY16
    with pytest.raises(TypeError, match="binary"):
        qx.distance_transform(img)
