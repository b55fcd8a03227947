"""Filters and geometric transforms from Python: numpy arrays and qx.Images
in, results compared with cv2 where it is installed."""
import numpy as np
import pytest

import qx

try:
    import cv2
except ImportError:  # pragma: no cover - cv2 is optional
    cv2 = None

needs_cv2 = pytest.mark.skipif(cv2 is None, reason="python3-opencv is not installed")


def scene(shape, seed=1):
    """A non-square scene: a ramp, an off-centre disc and noise."""
    rng = np.random.default_rng(seed)
    h, w = shape[:2]
    y, x = np.mgrid[0:h, 0:w]
    base = 40 + 150 * (x + 2 * y) / (w + 2 * h)
    base[(x - 0.7 * w) ** 2 + (y - 0.3 * h) ** 2 < (0.2 * h) ** 2] = 230
    if len(shape) == 3:
        base = base[..., None] + 10 * np.arange(shape[2])
    return np.clip(base + rng.integers(-20, 21, shape), 0, 255).astype(np.uint8)


SHAPES = [(45, 67), (45, 67, 3), (30, 41, 4)]


@needs_cv2
@pytest.mark.parametrize("shape", SHAPES)
def test_filters_match_cv2(shape):
    a = scene(shape)
    for k in (3, 5, 15):
        assert np.array_equal(qx.median(a, k).to_array(), cv2.medianBlur(a, k))
    box = qx.box(a, (5, 3)).to_array().astype(int)
    ref = cv2.blur(a, (5, 3), borderType=cv2.BORDER_REPLICATE).astype(int)
    assert np.abs(box - ref).max() <= 1
    g = qx.gaussian(a, 1.7).to_array().astype(int)
    ref = cv2.GaussianBlur(a, (11, 11), 1.7, borderType=cv2.BORDER_REPLICATE).astype(int)
    assert np.abs(g - ref).max() <= 1
    for dx, dy in ((1, 0), (0, 1)):
        s = qx.sobel(a, dx, dy)
        assert s.dtype == np.int16 and s.shape == a.shape
        assert np.array_equal(s, cv2.Sobel(a, cv2.CV_16S, dx, dy, borderType=cv2.BORDER_REPLICATE))
        assert np.array_equal(
            qx.scharr(a, dx, dy), cv2.Scharr(a, cv2.CV_16S, dx, dy, borderType=cv2.BORDER_REPLICATE)
        )
    assert np.array_equal(
        qx.laplacian(a, 3), cv2.Laplacian(a, cv2.CV_16S, ksize=3, borderType=cv2.BORDER_REPLICATE)
    )


@needs_cv2
@pytest.mark.parametrize("shape", SHAPES)
def test_transforms_match_cv2(shape):
    a = scene(shape)
    h, w = a.shape[:2]
    modes = {"nearest": cv2.INTER_NEAREST, "bilinear": cv2.INTER_LINEAR,
             "bicubic": cv2.INTER_CUBIC, "area": cv2.INTER_AREA}
    for name, code in modes.items():
        for size in ((w // 2, h // 2), (int(w * 1.5), int(h * 1.5)), (31, 77)):
            ours = qx.resize(a, *size, interpolation=name).to_array().astype(int)
            ref = cv2.resize(a, size, interpolation=code).astype(int)
            assert np.abs(ours - ref).max() <= (0 if name == "nearest" else 1), (name, size)
    m = cv2.getRotationMatrix2D(((w - 1) / 2, (h - 1) / 2), 17, 1)
    ours = qx.rotate(a, 17).to_array().astype(int)
    ref = cv2.warpAffine(a, m, (w, h), flags=cv2.INTER_LINEAR).astype(int)
    assert np.abs(ours - ref).max() <= 1
    src = np.array([[2, 3], [60, 5], [50, 40], [4, 28]], float)
    dst = np.array([[0, 0], [70, 2], [66, 50], [-3, 45]], float)
    pm = qx.perspective_from_points(src, dst)
    assert np.allclose(pm, cv2.getPerspectiveTransform(src.astype(np.float32), dst.astype(np.float32)))
    am = qx.affine_from_points(src[:3], dst[:3])
    assert am.shape == (2, 3)
    fill = (9, 99, 199, 255)[: 1 if a.ndim == 2 else a.shape[2]]
    ours = qx.warp_perspective(a, pm, (80, 60), fill=list(fill)).to_array().astype(int)
    ref = cv2.warpPerspective(a, pm, (80, 60), borderValue=fill).astype(int)
    assert np.abs(ours - ref).max() <= 1
    ours = qx.warp_affine(a, am, (80, 60), inverse=True, interpolation="nearest").to_array()
    ref = cv2.warpAffine(a, am, (80, 60), flags=cv2.INTER_NEAREST | cv2.WARP_INVERSE_MAP)
    assert np.abs(ours.astype(int) - ref.astype(int)).max() <= 1


def test_images_and_arrays_agree_and_conventions():
    a = scene((21, 34, 3))
    assert np.array_equal(qx.median(qx.Image.from_array(a), 3).to_array(), qx.median(a, 3).to_array())
    # Brightening to the right gives a positive x derivative.
    ramp = np.tile(np.arange(0, 60, 3, dtype=np.uint8), (7, 1))
    assert (qx.sobel(ramp, 1, 0)[:, 1:-1] == 24).all()
    gx, gy = qx.sobel(ramp, 1, 0), qx.sobel(ramp, 0, 1)
    assert np.allclose(qx.magnitude(gx, gy)[:, 1:-1], 24)
    assert np.allclose(qx.direction(gx, gy), 0)
    # A quarter turn with expand swaps the sides; counter-clockwise on the
    # screen takes the top-right corner to the top-left.
    g = scene((9, 14))
    r = qx.rotate(g, 90, expand=True, interpolation="nearest").to_array()
    assert r.shape == (14, 9)
    assert np.array_equal(r, np.rot90(g))


def test_bad_input_raises():
    a = scene((10, 12))
    with pytest.raises(qx.Error):
        qx.median(a, 4)
    with pytest.raises(qx.Error):
        qx.resize(a, 0, 5)
    with pytest.raises(qx.Error):
        qx.gaussian(a, float("nan"))
    with pytest.raises(qx.Error):
        qx.rotate(a, float("inf"))
    with pytest.raises(qx.Error):
        qx.warp_affine(a, [[1, 2, 0], [2, 4, 0]], (5, 5))
    with pytest.raises(qx.Error):
        qx.affine_from_points([[0, 0], [1, 1], [2, 2]], [[0, 0], [1, 0], [0, 1]])
    with pytest.raises(ValueError):
        qx.resize(a, 5, 5, interpolation="lanczos")
    with pytest.raises(ValueError):
        qx.warp_affine(a, np.eye(3), (5, 5))
    with pytest.raises(TypeError):
        qx.median(np.zeros((4, 4), np.float32), 3)
    with pytest.raises(ValueError):
        qx.magnitude(np.zeros((3, 4), np.int16), np.zeros((4, 3), np.int16))
