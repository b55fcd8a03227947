"""Thresholds, blob lists and their features, contours, histograms."""
import numpy as np
import pytest

import qx


def scene():
    """Four objects: an L touching the top and left borders, a ring touching
    the right border, a diagonal pair (one blob 8-connected, two
    4-connected) and a single pixel in the bottom-right corner."""
    a = np.zeros((12, 15), np.uint8)
    a[0:5, 0] = 1
    a[4, 0:4] = 1                      # L: 8 pixels
    a[2:7, 10:15] = 1
    a[4, 12] = 0                       # ring: 24 pixels
    a[9, 5] = a[10, 6] = 1             # diagonal pair
    a[11, 14] = 1                      # corner pixel
    return a


def test_label_finds_the_components_in_raster_order():
    binary = qx.Image.from_array(scene(), binary=True)
    with qx.label(binary) as blobs:
        assert [b.area for b in blobs] == [8, 24, 2, 1]
        assert [b.offset for b in blobs] == [(0, 0), (10, 2), (5, 9), (14, 11)]
        assert [(b.width, b.height) for b in blobs] == [(4, 5), (5, 5), (2, 2), (1, 1)]
        assert blobs[1].rect == (10, 2, 15, 7)
        assert blobs[-1].hit_test(14, 11) and not blobs[1].hit_test(12, 4)
    assert [b.area for b in qx.label(binary, eight_connected=False)] == [8, 24, 1, 1, 1]
    assert [b.area for b in qx.label(binary, min_area=2)] == [8, 24, 2]
    assert len(qx.label(qx.Image.new(qx.BIN, 6, 6))) == 0


def test_features_agree_with_numpy_and_between_forms():
    a = scene()
    gray = qx.Image.from_array(((a * 150) + np.arange(15, dtype=np.uint8)).astype(np.uint8))
    blobs = qx.label(qx.Image.from_array(a, binary=True))
    table = blobs.features(gray)
    assert list(table) == list(qx.FEATURES + qx.COMMON_FEATURES + qx.GRAY_FEATURES)
    ys, xs = np.nonzero(a[2:7, 10:15])
    np.testing.assert_allclose(table["centroid_x"][1], xs.mean() + 10, rtol=1e-6)
    np.testing.assert_allclose(table["centroid_y"][1], ys.mean() + 2, rtol=1e-6)
    values = gray.to_array()[2:7, 10:15][a[2:7, 10:15] == 1].astype(np.float64)
    assert table["gray_sum"][1] == values.sum()
    np.testing.assert_allclose(table["gray_mean"][1], values.mean())
    np.testing.assert_allclose(table["gray_std"][1], values.std())
    assert table["perimeter"][1] == 24 and table["density"][1] == 24 / 25
    for i, blob in enumerate(blobs):
        one = blob.features(gray)
        for name, column in table.items():
            np.testing.assert_equal(one[name], column[i], err_msg=name)  # NaN: one pixel
    empty = qx.label(qx.Image.new(qx.BIN, 4, 4)).features()
    assert list(empty) == list(qx.FEATURES + qx.COMMON_FEATURES)
    assert all(len(c) == 0 for c in empty.values())


def test_blobs_outlive_their_closed_list():
    blobs = qx.label(qx.Image.from_array(scene(), binary=True))
    ring = blobs[1]
    blobs.close()
    blobs.close()
    with pytest.raises(ValueError, match="closed"):
        len(blobs)
    assert ring.area == 24
    np.testing.assert_array_equal(ring.to_image().to_array(), scene()[2:7, 10:15])


def test_cluster_and_contour_blobs():
    binary = qx.Image.from_array(scene(), binary=True)
    clusters = qx.cluster_blobs(binary)
    assert [c.encoder for c in clusters] == [qx.BLOB_CLUSTER] * 3  # single pixels are left out
    pts = clusters[2].points
    assert sorted(map(tuple, pts)) == [(5, 9), (6, 10)] and clusters[2].edges is None
    contours = qx.contour_blobs(binary)
    assert all(c.encoder == qx.BLOB_CONTOUR for c in contours) and len(contours) == 4
    edges = contours[1].edges
    assert edges.shape[1] == 2 and edges[:, 0].max() == 14 and edges[:, 1].min() == 2


def test_find_contours_and_hole_retrieval():
    binary = qx.Image.from_array(scene(), binary=True)
    outer = qx.find_contours(binary, retrieval=0)
    both = qx.find_contours(binary)
    assert len(both) == len(outer) + 1  # the ring's hole
    ring = max(outer, key=lambda c: c.area)
    assert ring.rect == (10, 2, 14, 6) and ring.type >= 1
    assert ring.points.shape == (len(ring), 2)
    assert qx.find_contours(qx.Image.new(qx.BIN, 5, 5)) == []


def test_threshold_and_otsu():
    a = np.array([[10, 10, 200, 200], [10, 10, 200, 250]], np.uint8)
    gray = qx.Image.from_array(a)
    level = qx.otsu_threshold(gray)
    assert 10 < level <= 200
    np.testing.assert_array_equal(qx.threshold(gray, level).to_array(), (a >= level) * 1)
    rgb = qx.Image.from_array(np.repeat(a[..., None], 3, axis=2))
    np.testing.assert_array_equal(qx.threshold(rgb, 200).to_array(), (a >= 200) * 1)
    mask = qx.derive_mask(gray, 200)
    assert mask.area == 4 and mask.to_image().type == qx.BIN


def test_histogram_and_statistics_with_a_mask():
    a = np.array([[0, 1, 2], [2, 2, 255]], np.uint8)
    gray = qx.Image.from_array(a)
    hist = qx.histogram(gray)
    assert hist.shape == (1, 256) and hist[0, 2] == 3 and hist[0, 255] == 1
    rgb = np.zeros((2, 3, 3), np.uint8)
    rgb[..., 2] = 9  # red
    assert qx.histogram(qx.Image.from_array(rgb))[2, 9] == 6
    mask = qx.Mask.from_image(qx.Image.from_array((a == 2).astype(np.uint8), binary=True))
    assert qx.average(gray, mask) == 2.0 and qx.summary(gray) == a.sum()
    assert qx.count_pixels(gray) == 5
    np.testing.assert_allclose(qx.deviation(gray), a.std())


@pytest.mark.parametrize("call", [
    lambda g: qx.label(g), lambda g: qx.cluster_blobs(g), lambda g: qx.find_contours(g)])
def test_blob_calls_need_binary_images(call):
    with pytest.raises(TypeError, match="binary"):
        call(qx.Image.new(qx.GRAY, 8, 8))


def test_gray_measures_need_gray_images():
    blobs = qx.label(qx.Image.from_array(scene(), binary=True))
    with pytest.raises(TypeError, match="gray"):
        blobs.features(qx.Image.new(qx.RGB, 15, 12))
    with pytest.raises(TypeError, match="qx.Image"):
        blobs.features("gray")
    with pytest.raises(IndexError):
        blobs[4]


def test_features_measure_only_the_names_asked():
    a = scene()
    gray = ((a * 150) + np.arange(15, dtype=np.uint8)).astype(np.uint8)
    blobs = qx.label(a)
    full = blobs.features(gray)
    names = ["height", "area", "gray_mean", "centroid_x"]
    table = blobs.features(gray, names=names)
    assert list(table) == names  # in the order asked, nothing else
    for name in names:
        np.testing.assert_array_equal(table[name], full[name])
        assert table[name].dtype == full[name].dtype
    assert blobs[1].features(names=["perimeter"]) == {"perimeter": 24}
    assert list(qx.label(qx.Image.new(qx.BIN, 3, 3)).features(names=["area"])) == ["area"]
    with pytest.raises(ValueError, match="unknown feature 'radius'.*circularity_4pi"):
        blobs.features(names=["area", "radius"])
    with pytest.raises(ValueError, match="needs a gray image"):
        blobs.features(names=["gray_sum"])
    with pytest.raises(TypeError, match="list of feature names"):
        blobs.features(names="area")


def test_common_definitions_agree_with_opencv():
    """contour_length and circularity_4pi are OpenCV's arcLength and
    4 pi contourArea / arcLength^2 of the outer outline; perimeter and
    circularity keep the SDK's own definitions beside them."""
    cv2 = pytest.importorskip("cv2", reason="python3-opencv is the oracle here")
    yy, xx = np.mgrid[0:40, 0:57]
    a = np.zeros((40, 57), np.uint8)
    a[((xx - 14) ** 2 + (yy - 15) ** 2) <= 121] = 1     # a disc
    a[30:38, 25:56] = 1                                  # a bar touching the right border
    a[5, 40:46] = 1                                      # a line, one pixel thick
    a[0:4, 50] = 1                                       # a short line on the top border
    table = qx.label(a).features()
    contours, _ = cv2.findContours(a.copy(), cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_NONE)
    by_corner = {(int(c[:, 0, 0].min()), int(c[:, 0, 1].min())): c for c in contours}
    assert len(by_corner) == len(table["area"]) == 4
    for i in range(4):
        c = by_corner[(int(table["left"][i]), int(table["top"][i]))]
        length, area = cv2.arcLength(c, True), cv2.contourArea(c)
        assert table["contour_length"][i] == pytest.approx(length, rel=1e-6)  # cv2 sums in float
        assert table["circularity_4pi"][i] == pytest.approx(4 * np.pi * area / length ** 2,
                                                            rel=1e-6, abs=1e-9)
    disc = int(np.argmax(table["area"]))
    assert table["circularity_4pi"][disc] > 0.8 and table["circularity"][disc] > 0.98
    # The SDK's perimeter counts boundary pixels: the disc's outline pixels.
    inner = cv2.erode(a, np.ones((3, 3), np.uint8), borderType=cv2.BORDER_CONSTANT, borderValue=0)
    ring = a - inner
    assert table["perimeter"][disc] == ring[0:27, 0:27].sum()


def test_otsu_level_is_one_above_opencvs():
    cv2 = pytest.importorskip("cv2", reason="python3-opencv is the oracle here")
    from conftest import SAMPLE
    gray = qx.load(SAMPLE).cast(qx.GRAY)
    level = qx.otsu_threshold(gray)
    t, cv_binary = cv2.threshold(gray.to_array(), 0, 1, cv2.THRESH_BINARY + cv2.THRESH_OTSU)
    assert level == int(t) + 1
    np.testing.assert_array_equal(qx.threshold(gray, level).to_array(), cv_binary)
