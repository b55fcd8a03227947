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


@needs_cv2
def test_filters_and_resize_of_uint16_against_cv2():
    a = scene16()
    got = qx.median(a, 5).to_array()
    assert got.dtype == np.uint16
    np.testing.assert_array_equal(got, cv2.medianBlur(a, 5))
    box = qx.box(a, 7).to_array().astype(int)
    want = cv2.boxFilter(a, cv2.CV_16U, (7, 7), borderType=cv2.BORDER_REPLICATE).astype(int)
    np.testing.assert_array_equal(box, want)
    g = qx.gaussian(a, 2.0).to_array().astype(int)
    want = cv2.GaussianBlur(a, (13, 13), 2.0, borderType=cv2.BORDER_REPLICATE).astype(int)
    assert np.abs(g - want).max() <= 1
    small = qx.resize(a, 40, 30, "area").to_array().astype(int)
    assert np.abs(small - cv2.resize(a, (40, 30), interpolation=cv2.INTER_AREA)).max() <= 1


@needs_cv2
def test_derivatives_of_uint16_are_int32_and_exact():
    a = scene16()
    a[10:20, 30:40] = 65535
    gx = qx.sobel(a, 1, 0, 5)
    assert gx.dtype == np.int32 and np.abs(gx).max() > 32767
    np.testing.assert_array_equal(
        gx, cv2.Sobel(a, cv2.CV_64F, 1, 0, ksize=5, borderType=cv2.BORDER_REPLICATE))
    gy = qx.sobel(a, 0, 1, 5)
    mag = qx.magnitude(gx, gy)
    np.testing.assert_allclose(mag, np.hypot(gx.astype(float), gy.astype(float)), rtol=1e-6)


def test_gauging_reads_uint16_levels():
    """A 12-bit step gives the edge at its place with amplitudes in 12-bit levels;
    the same picture in 8 bits times 257 gives the same edges."""
    y, x = np.mgrid[0:60, 0:90].astype(float)
    a = np.cos(np.radians(20))
    b = np.sin(np.radians(20))
    d = (x - 44.3) * a + (y - 31.6) * b
    step = 60 + 100 / (1 + np.exp(-1.7 * d))
    narrow = np.round(step).astype(np.uint8)
    wide = narrow.astype(np.uint16) * 257
    e8 = qx.measure_edges(narrow, (45, 30), 20, 40, 3, sigma=1.0, threshold=10)
    e16 = qx.measure_edges(wide, (45, 30), 20, 40, 3, sigma=1.0, threshold=10 * 257)
    assert len(e8) == len(e16) == 1
    assert abs(e16[0].x - e8[0].x) < 1e-9 and abs(e16[0].y - e8[0].y) < 1e-9
    assert e16[0].amplitude == pytest.approx(257 * e8[0].amplitude)
    chains8 = qx.edges_subpix(narrow, sigma=1.0, low=10, high=20)
    chains16 = qx.edges_subpix(wide, sigma=1.0, low=10 * 257, high=20 * 257)
    assert len(chains8) == len(chains16) > 0


def test_conversions_to_and_from_eight_bits():
    a = scene16()
    img = qx.Image.from_array(a)
    assert img.range16 == (int(a.min()), int(a.max()))
    np.testing.assert_array_equal(img.to_gray8(shift=4).to_array(), np.minimum(a >> 4, 255))
    low, high = 1000, 3000
    v = a.astype(np.int64)
    want = np.where(v <= low, 0, np.where(v >= high, 255,
                                          ((v - low) * 510 + (high - low)) // (2 * (high - low))))
    np.testing.assert_array_equal(img.to_gray8(window=(low, high)).to_array(), want)
    spread = img.to_gray8().to_array()
    assert spread.min() == 0 and spread.max() == 255
    back = qx.Image.from_array(spread, copy=True).to_gray16(8).to_array()
    np.testing.assert_array_equal(back, spread.astype(np.uint16) << 8)
    with pytest.raises(TypeError):
        img.to_gray8(shift=4, window=(0, 10))
    with pytest.raises(TypeError):
        qx.Image.from_array(spread, copy=True).to_gray8()
