"""numpy arrays wherever an image is taken, binary arrays checked for 0 and
1, and the channel order of colour arrays."""
import numpy as np
import pytest

import qx


def rings():
    """A non-square 0/1 scene: a ring touching the top and left borders, a
    bar touching the right one, and an off-centre pair of pixels."""
    a = np.zeros((14, 19), np.uint8)
    a[0:6, 0:6] = 1
    a[2:4, 2:4] = 0
    a[5:12, 16:19] = 1
    a[10, 4:6] = 1
    return a


def gray_of(a):
    return (a * 170 + np.arange(a.shape[1], dtype=np.uint8)).astype(np.uint8)


def first_row(blobs):
    return [(b.area, b.offset, b.width, b.height) for b in blobs]


# Each call made once with qx.Images and once with the arrays they hold:
# the answers must be the same.
CALLS = {
    "label": lambda b, g: first_row(qx.label(b)),
    "label 4": lambda b, g: first_row(qx.label(b, eight_connected=False, min_area=2)),
    "cluster_blobs": lambda b, g: [b_.area for b_ in qx.cluster_blobs(b)],
    "contour_blobs": lambda b, g: [b_.area for b_ in qx.contour_blobs(b)],
    "find_contours": lambda b, g: [c.points.tolist() for c in qx.find_contours(b)],
    "features gray": lambda b, g: {k: v.tolist() for k, v in qx.label(b).features(g).items()},
    "blob summary": lambda b, g: qx.label(b)[1].summary(g),
    "blob strength": lambda b, g: qx.label(b)[0].strength(g),
    "threshold": lambda b, g: qx.threshold(g, 100).to_array().tolist(),
    "otsu": lambda b, g: qx.otsu_threshold(g),
    "derive_mask": lambda b, g: qx.derive_mask(g, 90).to_array().tolist(),
    "mask from_image": lambda b, g: qx.Mask.from_image(g).to_array().tolist(),
    "histogram": lambda b, g: qx.histogram(g).tolist(),
    "average": lambda b, g: qx.average(g),
    "deviation": lambda b, g: qx.deviation(g),
    "summary": lambda b, g: qx.summary(g),
    "count_pixels": lambda b, g: qx.count_pixels(b),
}


@pytest.mark.parametrize("name", sorted(CALLS))
def test_arrays_answer_what_images_answer(name):
    binary, gray = rings(), gray_of(rings())
    as_images = CALLS[name](qx.Image.from_array(binary, binary=True), qx.Image.from_array(gray))
    assert CALLS[name](binary, gray) == as_images
    # A non-contiguous array (here every other column) is copied, not refused.
    wide_b, wide_g = np.repeat(binary, 2, axis=1), np.repeat(gray, 2, axis=1)
    assert CALLS[name](wide_b[:, ::2], wide_g[:, ::2]) == as_images


@pytest.mark.skipif(not hasattr(qx, "match_pattern"), reason="template matching not built")
def test_matching_takes_arrays_and_a_0_1_mask():
    rng = np.random.default_rng(5)
    scene = rng.integers(0, 256, (40, 52), dtype=np.uint8)
    templ = scene[11:20, 27:39].copy()
    mask = np.ones(templ.shape, np.uint8)
    mask[0, 0] = 0
    (x, y, score), = qx.match_pattern(scene, templ, mask=mask)
    assert (x, y) == (27, 11) and score > 0.999
    assert qx.match_score(scene, 27 + 6, 11 + 4, templ) == pytest.approx(1.0)
    with pytest.raises(ValueError, match="0 and 1"):
        qx.match_pattern(scene, templ, mask=mask * 255)


@pytest.mark.parametrize("call", [
    lambda a: qx.label(a), lambda a: qx.cluster_blobs(a), lambda a: qx.contour_blobs(a),
    lambda a: qx.find_contours(a), lambda a: qx.Image.from_array(a, binary=True),
    lambda a: qx.Image.from_array(a, binary=True, copy=True)])
def test_a_0_255_mask_is_refused_with_the_conversion(call):
    mask = rings() * 255
    with pytest.raises(ValueError, match=r"\(a > 0\)\.astype\(numpy\.uint8\)"):
        call(mask)
    # A single stray value anywhere is enough, also in the last pixel.
    odd = rings()
    odd[-1, -1] = 2
    with pytest.raises(ValueError, match="only 0 and 1"):
        call(odd)


def test_wrong_arguments_name_what_is_expected():
    with pytest.raises(TypeError, match="qx.Image or a numpy uint8 array"):
        qx.label([[0, 1], [1, 0]])
    with pytest.raises(TypeError, match="uint8"):
        qx.label(rings().astype(np.int32))
    with pytest.raises(TypeError, match="binary"):
        qx.label(qx.Image.from_array(gray_of(rings())))  # a gray Image is not read as binary
    with pytest.raises(TypeError, match="gray"):
        qx.otsu_threshold(np.zeros((4, 5, 3), np.uint8))


def test_rgb_order_is_converted_both_ways():
    rng = np.random.default_rng(3)
    for channels in (3, 4):
        rgb = rng.integers(0, 256, (5, 9, channels), dtype=np.uint8)
        img = qx.Image.from_array(rgb, order="rgb")
        assert not img.is_view  # red-first pixels are always copied into the SDK's order
        np.testing.assert_array_equal(img.channel("red").to_array(), rgb[..., 0])
        np.testing.assert_array_equal(img.channel("blue").to_array(), rgb[..., 2])
        np.testing.assert_array_equal(img.to_array()[..., :3], rgb[..., 2::-1])
        np.testing.assert_array_equal(img.to_array(order="RGB"), rgb)
        if channels == 4:
            np.testing.assert_array_equal(img.channel("alpha").to_array(), rgb[..., 3])
    bgr = qx.Image.from_array(rgb[..., :3].copy())  # the default is blue first
    np.testing.assert_array_equal(bgr.channel("blue").to_array(), rgb[..., 0])
    gray = rng.integers(0, 256, (4, 6), dtype=np.uint8)
    np.testing.assert_array_equal(qx.Image.from_array(gray, order="rgb").to_array(), gray)
    with pytest.raises(ValueError, match="'bgr'.*'rgb'"):
        qx.Image.from_array(rgb, order="hsv")


def test_gray_weights_are_the_documented_ones():
    """threshold() and cast() make colour gray as (19595 R + 38469 G + 7472 B)
    >> 16; pure red, green and blue pixels show each weight on its own."""
    bgr = np.zeros((1, 4, 3), np.uint8)
    bgr[0, 0, 2] = bgr[0, 1, 1] = bgr[0, 2, 0] = 255
    bgr[0, 3] = (10, 200, 120)  # B, G, R
    expect = [(19595 * 255) >> 16, (38469 * 255) >> 16, (7472 * 255) >> 16,
              (19595 * 120 + 38469 * 200 + 7472 * 10) >> 16]
    assert qx.Image.from_array(bgr).cast("gray").to_array()[0].tolist() == expect
    for level in sorted(set(expect)) + [expect[3] + 1]:
        assert qx.threshold(bgr, level).to_array()[0].tolist() == [int(v >= level)
                                                                   for v in expect]
