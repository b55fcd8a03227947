"""The load front from Python: every format it reads itself, the load
limits as one pair, and refusals carrying their codes."""
import numpy as np
import pytest

import qx


def picture(channels):
    y, x = np.mgrid[0:13, 0:21]
    a = np.stack([(x * 11 + y * 5 + c * 40) % 256 for c in range(channels)], axis=-1)
    return a.astype(np.uint8).reshape(13, 21, channels) if channels > 1 else \
        a[..., 0].astype(np.uint8)


@pytest.mark.parametrize("ext", ["png", "bmp", "tif", "ppm", "webp"])
def test_lossless_files_load_back_exactly(tmp_path, ext):
    a = picture(3)
    path = tmp_path / ("x." + ext)
    if ext == "webp":
        cv2 = pytest.importorskip("cv2", reason="python3-opencv writes the WebP file")
        assert cv2.imwrite(str(path), a, [cv2.IMWRITE_WEBP_QUALITY, 101])
    else:
        qx.Image.from_array(a).save(path)
    np.testing.assert_array_equal(qx.load(path).to_array(), a)
    np.testing.assert_array_equal(qx.decode(path.read_bytes()).to_array(), a)


def test_gif_with_a_colour_palette_loads_as_colour(tmp_path):
    # Eight colours survive the 256-colour reduction exactly.
    colours = np.array([[0, 0, 255], [0, 255, 0], [255, 0, 0], [30, 60, 90],
                        [200, 100, 50], [255, 255, 255], [0, 0, 0], [90, 10, 200]], np.uint8)
    index = (np.arange(9 * 14).reshape(9, 14) * 7) % 8
    a = colours[index]
    path = tmp_path / "x.gif"
    qx.Image.from_array(a).save(path)
    img = qx.load(path)
    assert img.type_name == "RGB"
    np.testing.assert_array_equal(img.to_array(), a)


def test_load_limits_are_one_pair(tmp_path):
    path = tmp_path / "x.png"
    qx.Image.from_array(picture(3)).save(path)
    default = qx.load_limits()
    assert default == (1 << 28, 1 << 30)
    try:
        qx.set_load_limits(21 * 13, 21 * 3 * 13)  # rows of 63 bytes pad to 64
        with pytest.raises(qx.Error) as info:
            qx.load(path)
        assert info.value.code == qx.QX_ERR_BAD_SIZE
        qx.set_load_limits(21 * 13, 64 * 13)
        assert qx.load(path).width == 21
        assert qx.load_limits() == (21 * 13, 64 * 13)
        with pytest.raises(qx.Error) as info:
            qx.set_load_limits(-1, 0)
        assert info.value.code == qx.QX_ERR_BAD_ARGUMENT
        assert qx.load_limits() == (21 * 13, 64 * 13)
    finally:
        qx.set_load_limits()
    assert qx.load_limits() == default


def test_file_without_image_data_is_refused(tmp_path):
    path = tmp_path / "empty.gif"
    # A screen of 4 x 4 with no colour table, then the trailer: no frame.
    path.write_bytes(b"GIF89a\x04\x00\x04\x00\x00\x00\x00\x3b")
    with pytest.raises(qx.Error) as info:
        qx.load(path)
    assert info.value.code == qx.QX_ERR_LOAD_FAILED
