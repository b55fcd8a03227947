"""Thresholds, morphology and region clean-up from Python, compared with cv2
where it is installed."""
import pathlib

import numpy as np
import pytest

import qx

try:
    import cv2
except ImportError:  # the comparisons skip without OpenCV
    cv2 = None

needs_cv2 = pytest.mark.skipif(cv2 is None, reason="python3-opencv is not installed")
COINS = pathlib.Path("/usr/lib/python3/dist-packages/skimage/data/coins.png")


def scene(h=61, w=97, seed=3):
    """Gray shading, an off-centre disc and noise; not square."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:h, 0:w]
    v = 60 + 0.6 * x - 0.3 * y + 90 * (((x - 0.37 * w) ** 2 + (y - 0.61 * h) ** 2) < w * w / 16)
    return np.clip(v + rng.integers(-20, 21, (h, w)), 0, 255).astype(np.uint8)


def test_threshold_levels_comparisons_and_old_calls():
    a = scene()
    # The existing call: at or above the level, colour cast to gray.
    np.testing.assert_array_equal(qx.threshold(a, 120).to_array(), (a >= 120) * 1)
    rgb = np.repeat(a[..., None], 3, axis=2)
    np.testing.assert_array_equal(qx.threshold(rgb, 120).to_array(), (a >= 120) * 1)
    for compare, want in [("above", a > 120), ("below", a < 120), ("at_or_below", a <= 120),
                          ("between", (a >= 100) & (a <= 140))]:
        got = qx.threshold(a, 100 if compare == "between" else 120, compare=compare, level2=140)
        np.testing.assert_array_equal(got.to_array(), want * 1, err_msg=compare)
    level = qx.threshold_level(a, "otsu")
    np.testing.assert_array_equal(qx.threshold(a, method="otsu").to_array(), (a > level) * 1)
    with pytest.raises(TypeError):
        qx.threshold(a)
    with pytest.raises(ValueError, match="comparison"):
        qx.threshold(a, 3, compare="sideways")
    with pytest.raises(ValueError, match="NaN"):
        qx.threshold(a, float("nan"))


@needs_cv2
def test_levels_and_adaptive_equal_opencv():
    a = scene(77, 131, 5)
    for method, flag in [("otsu", cv2.THRESH_OTSU), ("triangle", cv2.THRESH_TRIANGLE)]:
        want, _ = cv2.threshold(a, 0, 1, cv2.THRESH_BINARY | flag)
        assert qx.threshold_level(a, method) == int(want)
    for method, cvm in [("mean", cv2.ADAPTIVE_THRESH_MEAN_C),
                        ("gaussian", cv2.ADAPTIVE_THRESH_GAUSSIAN_C)]:
        for block, offset in [(3, 0), (31, 4.5), (51, -2)]:
            for compare, cvt in [("above", cv2.THRESH_BINARY), ("below", cv2.THRESH_BINARY_INV)]:
                want = cv2.adaptiveThreshold(a, 1, cvm, cvt, block, offset)
                got = qx.adaptive_threshold(a, block, offset, method=method, compare=compare)
                np.testing.assert_array_equal(got.to_array(), want, err_msg=f"{method} {block}")
    with pytest.raises(qx.Error) as err:
        qx.adaptive_threshold(a, 4)
    assert err.value.name == "QX_ERR_BAD_SIZE"


@needs_cv2
def test_elements_and_morphology_equal_opencv():
    gray = scene()
    binary = (gray > 140).astype(np.uint8)
    shapes = {"rect": cv2.MORPH_RECT, "ellipse": cv2.MORPH_ELLIPSE, "cross": cv2.MORPH_CROSS}
    for name, shape in shapes.items():
        for w, h in [(3, 3), (7, 4), (15, 15)]:
            e = qx.element(name, w, h)
            np.testing.assert_array_equal(e.to_array(), cv2.getStructuringElement(shape, (w, h)))
    custom = np.array([[1, 0, 0], [0, 0, 1], [1, 1, 0]], np.uint8)
    made = qx.element(custom, anchor=(0, 2))
    assert made.count == 4 and made.anchor == (0, 2) and (made.width, made.height) == (3, 3)
    np.testing.assert_array_equal(made.to_array(), custom)
    elements = [qx.element("rect", 5, 3), qx.element("ellipse", 9, 9), custom]
    ops = {"erode": cv2.MORPH_ERODE, "dilate": cv2.MORPH_DILATE, "open": cv2.MORPH_OPEN,
           "close": cv2.MORPH_CLOSE, "gradient": cv2.MORPH_GRADIENT, "tophat": cv2.MORPH_TOPHAT,
           "blackhat": cv2.MORPH_BLACKHAT}
    for e in elements:
        kernel = e if isinstance(e, np.ndarray) else e.to_array()
        for op, code in ops.items():
            for image in (gray, binary):
                want = cv2.morphologyEx(image, code, kernel)
                np.testing.assert_array_equal(qx.morphology(image, e, op).to_array(), want,
                                              err_msg=op)
    np.testing.assert_array_equal(qx.erode(gray).to_array(), cv2.erode(gray, np.ones((3, 3))))
    np.testing.assert_array_equal(qx.open(binary, custom).to_array(),
                                  cv2.morphologyEx(binary, cv2.MORPH_OPEN, custom))
    with pytest.raises(ValueError, match="operation"):
        qx.morphology(gray, None, "melt")
    with pytest.raises(TypeError, match="RGB"):
        qx.erode(np.zeros((4, 4, 3), np.uint8))


@needs_cv2
def test_distance_and_thinning_equal_opencv():
    binary = (scene(80, 120, 9) < 150).astype(np.uint8)
    d = qx.distance_transform(binary)
    assert d.dtype == np.float32 and d.shape == binary.shape
    np.testing.assert_array_equal(d, cv2.distanceTransform(binary, cv2.DIST_L2,
                                                           cv2.DIST_MASK_PRECISE))
    if hasattr(cv2, "ximgproc"):
        want = cv2.ximgproc.thinning(binary * 255, thinningType=cv2.ximgproc.THINNING_ZHANGSUEN)
        np.testing.assert_array_equal(qx.thin(binary).to_array(), want // 255)


def test_region_clean_up_and_binary_arguments():
    a = np.zeros((9, 12), np.uint8)
    a[1:6, 1:6] = 1
    a[3, 3] = 0            # a hole
    a[7, 9] = 1            # a speck
    a[1:3, 8:11] = 1       # 6 pixels
    filled = qx.fill_holes(a).to_array()
    assert filled[3, 3] == 1 and filled.sum() == a.sum() + 1
    assert qx.remove_small(a, 2).to_array()[7, 9] == 0
    assert qx.remove_small(a, 2).to_array().sum() == a.sum() - 1
    np.testing.assert_array_equal(qx.keep_largest(a, 1).to_array()[1:6, 1:6], a[1:6, 1:6])
    assert qx.keep_largest(a, 1).to_array().sum() == 24
    # A 0/255 mask is refused as a binary image, with a message saying why.
    with pytest.raises(ValueError, match="0 and 1"):
        qx.fill_holes(a * 255)
    with pytest.raises(TypeError, match="binary"):
        qx.remove_small(qx.Image.from_array(a * 255), 3)


def test_split_touching_separates_two_discs():
    y, x = np.mgrid[0:50, 0:90]
    two = ((x - 25) ** 2 + (y - 25) ** 2 <= 14 ** 2) | ((x - 48) ** 2 + (y - 27) ** 2 <= 13 ** 2)
    split = qx.split_touching(two.astype(np.uint8), 8)
    with qx.label(split) as blobs:
        assert len(blobs) == 2
    with qx.label(qx.Image.from_array(two.astype(np.uint8), binary=True)) as blobs:
        assert len(blobs) == 1


@pytest.mark.skipif(not COINS.exists(), reason="scikit-image's coins.png is not installed")
def test_coins_are_counted():
    cv = pytest.importorskip("cv2")
    coins = cv.imread(str(COINS), cv.IMREAD_GRAYSCALE)
    binary = qx.adaptive_threshold(coins, 101, -8)
    binary = qx.remove_small(qx.fill_holes(qx.open(binary, qx.element("ellipse", 5, 5))), 600)
    with qx.label(qx.split_touching(binary, 10)) as blobs:
        assert len(blobs) == 24
        # Every coin is one blob of a coin's size.
        assert 900 < min(b.area for b in blobs) and max(b.area for b in blobs) < 3500
