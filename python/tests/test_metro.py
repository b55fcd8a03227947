"""Gauging (the metro library): edges, pairs, the find tools, sub-pixel
edges and the fits, on numpy pictures rendered at known sub-pixel geometry;
the circle fit compared with scikit-image's CircleModel."""
import math

import numpy as np
import pytest

import qx

pytestmark = pytest.mark.skipif(not hasattr(qx, "measure_edges"),
                                reason="the gauging library is not built in this tree")

SQRT2 = math.sqrt(2.0)


def erf(a):
    return np.vectorize(math.erf)(a)


def blurred_step(d, dark=60.0, contrast=100.0):
    """An ideal step blurred by a Gaussian of sigma 1, d past the edge."""
    return dark + contrast * 0.5 * (1 + erf(d / SQRT2))


def picture(values, noise=0.0, seed=1):
    if noise:
        values = values + np.random.default_rng(seed).normal(0, noise, values.shape)
    return np.clip(np.round(values), 0, 255).astype(np.uint8)


def step(w, h, px, py, angle, noise=0.0):
    y, x = np.mgrid[0:h, 0:w].astype(float)
    a = math.radians(angle)
    return picture(blurred_step((x - px) * math.cos(a) + (y - py) * math.sin(a)), noise)


def disc(w, h, cx, cy, r, noise=0.0):
    y, x = np.mgrid[0:h, 0:w].astype(float)
    return picture(blurred_step(r - np.hypot(x - cx, y - cy)), noise)


def test_measure_edges_on_a_slanted_step():
    img = step(100, 80, 50.35, 40.2, 35)
    edges = qx.measure_edges(img, (50, 40), 35, 40, 4, sigma=1.0, threshold=20)
    assert len(edges) == 1
    e = edges[0]
    a = math.radians(35)
    assert abs((e.x - 50.35) * math.cos(a) + (e.y - 40.2) * math.sin(a)) < 0.02
    assert e.amplitude > 20
    assert qx.measure_edges(img, (50, 40), 35, 40, 4, polarity="falling") == []
    # A qx.Image is taken as well as an array, and 'first' is one edge.
    assert len(qx.measure_edges(qx.Image.from_array(img), (50, 40), 35, 40,
                                select="first")) == 1


def test_measure_pairs_gives_the_bar_width():
    y, x = np.mgrid[0:60, 0:120].astype(float)
    bar = picture(40 + 100 * 0.5 * (erf((x - 40.3) / SQRT2) - erf((x - 57.9) / SQRT2)))
    (pair,) = qx.measure_pairs(bar, (60, 30), 0, 100, 5, polarity="rising")
    assert pair.width == pytest.approx(17.6, abs=0.03)
    assert pair.centre[0] == pytest.approx(49.1, abs=0.03)
    assert pair.first.amplitude > 0 > pair.second.amplitude
    assert qx.measure_pairs(bar, (60, 30), 0, 100, 5, polarity="falling") == []


def test_measure_edges_arc_and_profiles():
    img = step(100, 90, 50.3, 0, 0)
    (e,) = qx.measure_edges_arc(img, (50, 40), 30, 150, -120, 3)
    assert e.x == pytest.approx(50.3, abs=0.03)
    prof = qx.measure_profile(img, (50, 40), 0, 120, 2)
    assert prof.shape == (121,)
    assert np.isnan(prof[0]) and not np.isnan(prof[60])
    # A profile sampled elsewhere, with its positions.
    xs = np.arange(30.0)
    values = blurred_step(xs - 12.75)
    (p,) = qx.profile_edges(values, np.stack([xs, np.full(30, 7.0)], axis=1), threshold=10)
    assert (p.x, p.y) == (pytest.approx(12.75, abs=0.01), 7.0)


@pytest.mark.skipif(not hasattr(qx, "Cut"), reason="the cut tool is not built in this tree")
def test_profile_edges_of_a_cut_path():
    img = step(60, 30, 23.4, 0, 0)
    cut = qx.Cut("line")
    for i, v in enumerate((4, 15, 50, 15)):
        cut.set_geometry(i, v, update=False)
    cut.update()
    cut.shot(qx.Image.from_array(img))
    (path,) = cut.paths()
    (e,) = qx.profile_edges(path[:, 2], path[:, :2], threshold=10)
    assert e.x == pytest.approx(23.4, abs=0.03)


def test_find_circle_of_radius_50():
    img = disc(200, 180, 97.3, 88.6, 50)
    found = qx.find_circle(img, (96, 90), 49, count=36, search_length=30, half_width=1,
                           polarity="falling", select="first", method="lsq")
    assert found.centre == (pytest.approx(97.3, abs=0.02), pytest.approx(88.6, abs=0.02))
    assert found.radius == pytest.approx(50, abs=0.02)
    assert found.inliers.shape == (36, 2) and found.outliers.shape == (0, 2)
    assert found.rms < 0.02
    assert isinstance(found.geometry, qx.CircleFit)


def test_find_line_rejects_an_outlier():
    img = step(200, 120, 100, 60.4, 90).astype(float)
    img[40:46, 47:54] = 250  # a bright spot above the side, under the tooth at x = 50
    img = img.astype(np.uint8)
    found = qx.find_line(img, (0, 57), (180, 57), count=9, search_length=40)
    assert found.geometry.angle == pytest.approx(0, abs=0.02)
    assert found.start[1] == pytest.approx(60.4, abs=0.03)
    assert found.outliers.shape[0] == 1 and found.inliers.shape[0] == 8
    assert found.calipers == list(range(9))


def test_edges_subpix_of_a_disc():
    img = disc(150, 130, 70.4, 61.8, 35)
    chains = qx.edges_subpix(img, sigma=1.0, low=10, high=20)
    assert len(chains) == 1 and chains[0].dtype == np.float32 and chains[0].shape[1] == 2
    r = np.hypot(chains[0][:, 0] - 70.4, chains[0][:, 1] - 61.8)
    assert np.sqrt(np.mean((r - 35) ** 2)) < 0.05
    ((pts, closed),) = qx.edges_subpix(img, closed=True)
    assert closed is True


def test_fits_and_scikit_image_circle_model():
    rng = np.random.default_rng(4)
    t = np.linspace(0.2, 2.9, 300)
    pts = np.stack([40.5 + 25 * np.cos(t), -12 + 25 * np.sin(t)], axis=1)
    pts += rng.normal(0, 0.3, pts.shape)
    ours = qx.fit_circle(pts, method="lsq")
    algebraic = qx.fit_circle(pts, method="algebraic")
    measure = pytest.importorskip("skimage.measure")
    model = measure.CircleModel()
    assert model.estimate(pts)
    ref = tuple(model.params)

    def cost(cx, cy, r):
        return np.sum((np.hypot(pts[:, 0] - cx, pts[:, 1] - cy) - r) ** 2)

    # CircleModel is one of the two fits (the algebraic one in the releases
    # that solve it in closed form), and the geometric fit is never worse
    # in the sum of squared distances.
    mine = [(*f.centre, f.radius) for f in (algebraic, ours)]
    assert min(max(abs(a - b) for a, b in zip(m, ref)) for m in mine) < 1e-6
    assert cost(*mine[1]) <= cost(*ref) + 1e-9
    assert ours.rms == pytest.approx(math.sqrt(cost(*mine[1]) / len(pts)))

    pts = [[x, 1.0] for x in range(0, 100, 10)] + [[35, 9], [75, -6]]
    line = qx.fit_line(pts, method="tukey")
    assert line.angle == pytest.approx(0, abs=1e-6) and line.used == 10
    assert qx.fit_line(pts).used == 12
    a = np.linspace(0, 2 * np.pi, 40, endpoint=False)
    e = qx.fit_ellipse(np.stack([5 + 30 * np.cos(a), 7 + 10 * np.sin(a)], axis=1))
    assert e.axes == (pytest.approx(60), pytest.approx(20)) and e.angle == pytest.approx(0)


def test_refusals():
    img = step(40, 30, 20, 0, 0)
    with pytest.raises(qx.Error) as err:
        qx.measure_edges(img, (20, 15), 0, -3)
    assert err.value.name == "QX_ERR_BAD_ARGUMENT"
    with pytest.raises(qx.Error) as err:
        qx.fit_circle([[0, 0], [1, 1], [2, 2], [3, 3]])
    assert err.value.name == "QX_ERR_FAILED"
    with pytest.raises(qx.Error) as err:
        qx.fit_line([[1, 2]])
    assert err.value.name == "QX_ERR_BAD_SIZE"
    with pytest.raises(qx.Error):
        qx.find_circle(np.full((40, 40), 100, np.uint8), (20, 20), 10)
    with pytest.raises(ValueError):
        qx.measure_edges(img, (20, 15), 0, 10, polarity="up")
    with pytest.raises(ValueError):
        qx.fit_line(np.zeros((5, 3)))
    with pytest.raises(qx.Error):
        qx.edges_subpix(img, low=30, high=20)
