"""16-bit gray images from and to numpy uint16 arrays, and through files."""
import numpy as np
import pytest

import qx

try:
    import cv2
except ImportError:  # the peer is optional
    cv2 = None


def wide_ramp(h=7, w=19):
    y, x = np.mgrid[0:h, 0:w]
    return ((x * 2851 + y * 6007) % 65536).astype(np.uint16)


def test_uint16_arrays_are_viewed_without_a_copy_and_come_back():
    a = wide_ramp()
    img = qx.Image.from_array(a)
    assert img.type == qx.GRAY16
    back = img.to_array()
    assert back.dtype == np.uint16
    np.testing.assert_array_equal(back, a)
    a[3, 5] = 65535  # a view: the image sees the array's memory
    assert img.to_array()[3, 5] == 65535
    # Any layout copies.
    strided = wide_ramp(8, 40)[::2, ::3]
    np.testing.assert_array_equal(qx.Image.from_array(strided, copy=True).to_array(), strided)


@pytest.mark.parametrize("array, error", [
    (np.zeros((4, 4, 3), np.uint16), ValueError),
    (np.zeros((4, 4), np.int16), TypeError),
    (np.zeros((4, 4), np.uint32), TypeError),
])
def test_other_wide_arrays_are_refused(array, error):
    with pytest.raises(error):
        qx.Image.from_array(array)


def test_png_tiff_pgm_keep_every_value(tmp_path):
    a = wide_ramp(11, 23)
    img = qx.Image.from_array(a)
    for ext in ("png", "tif", "pgm"):
        path = str(tmp_path / ("x." + ext))
        img.save(path)
        loaded = qx.load(path)
        assert loaded.type == qx.GRAY16
        np.testing.assert_array_equal(loaded.to_array(), a)
        if cv2 is not None and ext != "pgm":
            np.testing.assert_array_equal(cv2.imread(path, cv2.IMREAD_UNCHANGED), a)
    if cv2 is not None:  # a file cv2 wrote loads as the same values
        path = str(tmp_path / "cv.png")
        cv2.imwrite(path, a)
        np.testing.assert_array_equal(qx.load(path).to_array(), a)
