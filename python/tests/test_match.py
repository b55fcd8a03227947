"""Template matching (the fynd library), bound once it is part of the tree."""
import numpy as np
import pytest

import qx

pytestmark = pytest.mark.skipif(not hasattr(qx, "match_pattern"),
                                reason="template matching is not built in this tree")


def textured_scene():
    """Smooth random texture (so the descent searches have a slope to follow);
    the template is cut at top-left (47, 21), 19 x 15."""
    rng = np.random.default_rng(5)
    coarse = rng.random((16, 21))
    fine = np.kron(coarse, np.ones((4, 4)))[:60, :80]
    kernel = np.ones(5) / 5
    for axis in (0, 1):
        fine = np.apply_along_axis(lambda v: np.convolve(v, kernel, mode="same"), axis, fine)
    scene = (fine * 255 / fine.max()).astype(np.uint8)
    return scene, scene[21:36, 47:66].copy()


def test_grid_and_descent_searches_find_the_template():
    scene, templ = textured_scene()
    s, t = qx.Image.from_array(scene), qx.Image.from_array(templ)
    (x, y, score), = qx.match_pattern(s, t, -5, accept=0.9)
    assert (x, y) == (47, 21) and score == pytest.approx(1.0)
    assert qx.match_score(s, 47 + 19 // 2, 21 + 15 // 2, t) == pytest.approx(1.0)
    found = qx.match_descent(s, t, -5, step_ratio=0.1, limit=0.5)
    assert found is not None and found[:2] == (47 + 19 // 2, 21 + 15 // 2)
    window = qx.match_window(s, t, 55, 30, 10, 10, -5, step_ratio=0.1, limit=0.5)
    assert window is not None and window[:2] == (47 + 19 // 2, 21 + 15 // 2)
    assert qx.match_pattern(s, qx.Image.from_array(255 - templ), -5, accept=0.9) == []


def test_refused_matching_input():
    scene, templ = textured_scene()
    s, t = qx.Image.from_array(scene), qx.Image.from_array(templ)
    with pytest.raises(ValueError, match="larger"):
        qx.match_pattern(t, s)
    with pytest.raises(ValueError, match="method"):
        qx.match_pattern(s, t, 7)
    with pytest.raises(TypeError, match="gray"):
        qx.match_pattern(qx.Image.new(qx.RGB, 80, 60), t)
    with pytest.raises(ValueError, match="mask"):
        qx.match_pattern(s, t, mask=qx.Image.new(qx.BIN, 5, 5))
    with pytest.raises(ValueError, match="capacity"):
        qx.match_pattern(s, t, capacity=0)
