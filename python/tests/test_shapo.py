"""Shape models (the shapo library): parts of the sample picture rendered at
known poses and found again."""
import math

import numpy as np
import pytest

import qx

from conftest import SAMPLE

pytestmark = pytest.mark.skipif(not hasattr(qx, "ShapeModel"),
                                reason="shape models are not built in this tree")

# The angle bracket of the sample picture: left, top, width, height.
CUT = (119, 151, 103, 117)


@pytest.fixture(scope="module")
def picture():
    return np.ascontiguousarray(qx.load(str(SAMPLE)).cast(qx.GRAY).to_array())


def render(picture, x, y, angle, scale, shape=(200, 240)):
    """The bracket at a pose on the picture's belt colour, by bilinear sampling."""
    left, top, w, h = CUT
    cx, cy = (w - 1) / 2 + left, (h - 1) / 2 + top
    a = math.radians(angle)
    c, s = math.cos(a), math.sin(a)
    v, u = np.mgrid[0:shape[0], 0:shape[1]].astype(np.float64)
    dx, dy = u - x, v - y
    px = cx + (c * dx - s * dy) / scale
    py = cy + (s * dx + c * dy) / scale
    inside = (px >= 0) & (py >= 0) & (px <= picture.shape[1] - 1) & (py <= picture.shape[0] - 1)
    inside &= dx * dx + dy * dy < (80 * scale) ** 2
    x0 = np.clip(np.floor(px).astype(int), 0, picture.shape[1] - 2)
    y0 = np.clip(np.floor(py).astype(int), 0, picture.shape[0] - 2)
    fx, fy = px - x0, py - y0
    p = picture.astype(np.float64)
    val = ((p[y0, x0] * (1 - fx) + p[y0, x0 + 1] * fx) * (1 - fy)
           + (p[y0 + 1, x0] * (1 - fx) + p[y0 + 1, x0 + 1] * fx) * fy)
    out = np.full(shape, 45, np.uint8)
    out[inside] = np.round(val[inside]).astype(np.uint8)
    return out


def template(picture):
    left, top, w, h = CUT
    return np.ascontiguousarray(picture[top:top + h, left:left + w])


def test_finds_pose_and_places_points(picture):
    model = qx.ShapeModel(template(picture), scale_min=0.9, scale_max=1.1)
    assert model.template_size == (103, 117)
    assert model.num_levels >= 2 and len(model.num_points) == model.num_levels
    scene = render(picture, 121.3, 97.6, 48.5, 1.05)
    (m,) = model.find(scene)
    assert m.x == pytest.approx(121.3, abs=0.05) and m.y == pytest.approx(97.6, abs=0.05)
    assert m.angle == pytest.approx(48.5, abs=0.05) and m.scale == pytest.approx(1.05, abs=0.003)
    assert 0.95 < m.score <= 1.0
    x, y, angle, scale, score = m
    pts = model.points(m)
    assert pts.dtype == np.float32 and pts.shape == (model.num_points[0], 2)
    # The placed points sit on the scene's edges: the grey level changes
    # across each of them.
    gy, gx = np.gradient(scene.astype(np.float64))
    mag = np.hypot(gx, gy)[np.round(pts[:, 1]).astype(int), np.round(pts[:, 0]).astype(int)]
    assert np.median(mag) > 40
    assert np.allclose(model.points((x, y, angle, scale)), pts)


def test_inverted_part_and_polarity(picture):
    scene = 255 - render(picture, 118.0, 101.5, -120.0, 1.0)
    assert qx.ShapeModel(template(picture)).find(scene) == []
    model = qx.ShapeModel(qx.Image.from_array(template(picture)), polarity="ignore_global")
    assert model.polarity == "ignore_global"
    (m,) = model.find(qx.Image.from_array(scene))
    assert m.angle == pytest.approx(-120.0, abs=0.05)


def test_save_load_and_bytes(picture, tmp_path):
    model = qx.ShapeModel(template(picture), angle_start=-45, angle_extent=90)
    path = tmp_path / "bracket.shape"
    model.save(path)
    again = qx.ShapeModel.load(path)
    same = qx.ShapeModel.from_bytes(model.to_bytes())
    scene = render(picture, 119.5, 99.0, 20.0, 1.0)
    found = [mdl.find(scene)[0] for mdl in (model, again, same)]
    assert all(tuple(f) == tuple(found[0]) for f in found)
    damaged = bytearray(model.to_bytes())
    damaged[40] ^= 1
    with pytest.raises(qx.Error) as err:
        qx.ShapeModel.from_bytes(bytes(damaged))
    assert err.value.name == "QX_ERR_LOAD_FAILED"
    with pytest.raises(qx.Error):
        qx.ShapeModel.load(tmp_path / "missing.shape")


def test_refused_input(picture):
    with pytest.raises(qx.Error) as err:
        qx.ShapeModel(np.full((40, 40), 128, np.uint8))
    assert err.value.name == "QX_ERR_BAD_ARGUMENT"
    with pytest.raises(qx.Error):
        qx.ShapeModel(template(picture), scale_min=1.2, scale_max=0.8)
    with pytest.raises(qx.Error):
        qx.ShapeModel(template(picture), mask=np.ones((10, 10), np.uint8))
    with pytest.raises(ValueError, match="polarity"):
        qx.ShapeModel(template(picture), polarity="sideways")
    with pytest.raises(TypeError):
        qx.ShapeModel(np.zeros((40, 40, 3), np.uint8))
    model = qx.ShapeModel(template(picture))
    with pytest.raises(qx.Error) as err:
        model.find(np.zeros((50, 50), np.uint8))
    assert err.value.name == "QX_ERR_BAD_SIZE"
    with pytest.raises(qx.Error):
        model.find(render(picture, 120, 100, 0, 1), min_score=float("nan"))
    with pytest.raises(ValueError):
        model.find(render(picture, 120, 100, 0, 1), max_matches=0)
