"""The path cut tool (the trax library), bound once it is part of the tree."""
import threading

import numpy as np
import pytest

import qx

pytestmark = pytest.mark.skipif(not hasattr(qx, "Cut"),
                                reason="the cut tool is not built in this tree")


def ramp():
    """Gray value 10 x + y: any shift in x or y changes every sample."""
    y, x = np.mgrid[0:20, 0:24]
    return (10 * x + y).astype(np.uint8)


def line_cut(x1, y1, x2, y2):
    cut = qx.Cut("line")
    for i, v in enumerate((x1, y1, x2, y2)):
        cut.set_geometry(i, v, update=False)
    cut.update()
    return cut


def test_line_shot_reads_the_pixels_under_the_path():
    cut = line_cut(2, 5, 12, 5)
    assert cut.type == qx.CUT_LINE and cut.geometry[:4] == [2, 5, 12, 5]
    cut.shot(qx.Image.from_array(ramp()))
    (path,) = cut.paths()
    assert path.shape[1] == 3
    np.testing.assert_array_equal(path[:, 1], 5)
    np.testing.assert_array_equal(path[:, 2], 10 * path[:, 0] + 5)
    assert path[0, 0] == 2 and path[-1, 0] == 12

    cut.shot(qx.Image.from_array(ramp()), dx=1, dy=2)
    np.testing.assert_array_equal(cut.paths()[0][:, 2], 10 * (path[:, 0] + 1) + 7)


def test_colour_channels_and_alignment():
    rgb = np.stack([ramp(), 255 - ramp(), np.full((20, 24), 7, np.uint8)], axis=2)
    cut = line_cut(3, 4, 9, 4)
    cut.align(2, 0, mask=qx.ALIGN_OFFSET_X)
    cut.align_type = qx.ALIGN_OFFSET_X
    cut.shot(qx.Image.from_array(rgb))
    path = cut.paths()[0]
    x = path[:, 0] + 2  # the aligned shot reads two columns to the right
    np.testing.assert_array_equal(path[:, 2:], np.stack([10 * x + 4, 255 - (10 * x + 4),
                                                          np.full_like(x, 7)], axis=1))
    cut.shot(qx.Image.from_array(rgb), aligned=False, nearest=True)
    np.testing.assert_array_equal(cut.paths()[0][:, 2], 10 * path[:, 0] + 4)


def test_masked_shot_keeps_values_where_the_mask_is_zero():
    cut = line_cut(2, 5, 12, 5)
    image = qx.Image.from_array(ramp())
    empty = qx.Mask.shape(qx.SHAPE_EMPTY, 24, 20)
    cut.shot(image, aligned=False, mask=empty)
    assert cut.paths()[0].shape[1] == 2 or not cut.paths()[0][:, 2:].any()
    cut.shot(image, aligned=False, mask=qx.Mask.shape(qx.SHAPE_RECT, 24, 20))
    np.testing.assert_array_equal(cut.paths()[0][:, 2], 10 * cut.paths()[0][:, 0] + 5)


def test_refused_cut_input():
    for shape in ("hexagon", 14, -1):
        with pytest.raises(ValueError, match="shape"):
            qx.Cut(shape)
    cut = qx.Cut(qx.CUT_CIRCLE)
    with pytest.raises(ValueError, match="aligned"):
        cut.shot(qx.Image.new(qx.GRAY, 8, 8), mask=qx.Mask.shape(qx.SHAPE_RECT, 8, 8))
    cut.close()
    with pytest.raises(ValueError, match="closed"):
        len(cut)


def test_threads_shoot_while_another_rebuilds():
    cut = qx.Cut("circle")
    cut.set_geometry(0, 12)
    cut.set_geometry(1, 10)
    cut.set_geometry(2, 6)
    image = qx.Image.from_array(ramp())
    errors = []

    def shoot():
        try:
            for _ in range(200):
                cut.shot(image)
        except Exception as error:  # pragma: no cover - reported below
            errors.append(error)

    threads = [threading.Thread(target=shoot) for _ in range(3)]
    for t in threads:
        t.start()
    for r in range(200):
        cut.set_geometry(2, 4 + r % 5)
    for t in threads:
        t.join()
    assert not errors and len(cut) >= 1


def test_paths_grow_linearly_with_the_number_of_paths():
    """paths() walks the cut's path list once: four times the paths take
    about four times as long (walking the list again for each path, as an
    index does, took sixteen times as long).  The thread's CPU time is
    compared, so other work on the machine does not count."""
    import time

    def rake(count):
        cut = qx.Cut("rake")
        for i, v in enumerate((0, 0, 30, 0)):
            cut.set_geometry(i, v, update=False)
        cut.set_geometry(5, count)
        assert len(cut) == count
        return cut

    def best(cut):
        times = []
        for _ in range(5):
            start = time.thread_time()
            paths = cut.paths()
            times.append(time.thread_time() - start)
        assert len(paths) == len(cut) and paths[-1].shape[1] == 2
        return min(times)

    small, large = rake(20000), rake(80000)
    best(small)  # warm up
    # Linear is 4x and a walk per path 16x: 11x sits between them with room
    # for the cache and frequency effects of a loaded machine.
    assert best(large) < 11 * best(small)
