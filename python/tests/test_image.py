"""Images to and from numpy arrays, conversions, and refused input."""
import numpy as np
import pytest

import qx


def colour_fixture(width=7, height=5, channels=3):
    """Every byte different, so a swapped channel, row or column shows."""
    return (np.arange(height * width * channels, dtype=np.uint32) * 7 % 251).astype(
        np.uint8).reshape(height, width, channels)


@pytest.mark.parametrize("shape,type_", [((5, 7), qx.GRAY), ((5, 7, 1), qx.GRAY),
                                         ((5, 7, 3), qx.RGB), ((5, 7, 4), qx.RGBA)])
@pytest.mark.parametrize("copy", [False, True])
def test_round_trip_keeps_every_byte(shape, type_, copy):
    a = colour_fixture(7, 5, 4)[..., :shape[2] if len(shape) == 3 else 1].reshape(shape).copy()
    img = qx.Image.from_array(a, copy=copy)
    assert img.type == type_ and (img.width, img.height) == (7, 5)
    assert img.is_view is not copy
    back = img.to_array()
    np.testing.assert_array_equal(back, a.reshape(back.shape))
    if copy:  # owning images pad their rows to 4 bytes; the array leaves that out
        assert img.pitch % 4 == 0 and img.pitch >= 7 * (back.shape[2] if back.ndim == 3 else 1)


def test_view_shares_memory_both_ways():
    a = colour_fixture()
    img = qx.Image.from_array(a)
    view = img.to_array()
    assert np.shares_memory(a, view)
    a[4, 6, 2] = 0xAB
    assert view[4, 6, 2] == 0xAB
    # The image keeps the array alive after the caller lets go of it.
    del a, view
    assert img.to_array()[4, 6, 2] == 0xAB


def test_copy_accepts_any_layout():
    base = colour_fixture(16, 9, 4)
    for a in (base[:, ::2, :3], base[::-1, :, 1:], base[..., ::-1], base[2:7, 3:11, 0]):
        img = qx.Image.from_array(a, copy=True)
        np.testing.assert_array_equal(img.to_array(), a)


def test_colour_bytes_are_blue_first():
    a = colour_fixture()
    img = qx.Image.from_array(a)
    np.testing.assert_array_equal(img.channel("blue").to_array(), a[..., 0])
    np.testing.assert_array_equal(img.channel("red").to_array(), a[..., 2])
    gray = img.cast(qx.GRAY).to_array().astype(np.int64)
    b, g, r = (a[..., i].astype(np.int64) for i in range(3))
    np.testing.assert_array_equal(gray, (19595 * r + 38469 * g + 7472 * b) >> 16)


def test_conversions_answer_new_images_and_leave_the_source():
    a = colour_fixture()
    img = qx.Image.from_array(a)
    gray = img.gray(rule=1)
    np.testing.assert_array_equal(gray.to_array(), a.max(axis=2))
    np.testing.assert_array_equal(img.to_array(), a)
    assert img.cast("binary").type == qx.BIN
    assert img.convert(-5).type == qx.RGBA and img.copy().is_view is False


def test_read_only_array_gives_read_only_views():
    a = colour_fixture()
    a.setflags(write=False)
    view = qx.Image.from_array(a).to_array()
    assert not view.flags.writeable
    assert qx.Image.from_array(a, copy=True).to_array().flags.writeable


def test_array_outlives_closed_image():
    img = qx.Image.new(qx.GRAY, 5, 3)
    view = img.to_array()
    img.close()
    img.close()  # a second close is harmless
    assert img.closed and view.sum() == 0 and view.shape == (3, 5)
    with pytest.raises(ValueError, match="closed"):
        img.width
    with pytest.raises(ValueError, match="closed"):
        img.to_array()


@pytest.mark.parametrize("array,error,message", [
    (np.zeros((4, 4), np.float32), TypeError, "uint8"),
    (np.zeros((4, 4), np.int8), TypeError, "uint8"),
    (np.zeros((4, 4), bool), TypeError, "uint8"),
    (np.zeros((4, 4, 2), np.uint8), ValueError, "channels"),
    (np.zeros((4, 4, 5), np.uint8), ValueError, "channels"),
    (np.zeros((2, 4, 4, 3), np.uint8), ValueError, "dimensions"),
    (np.zeros(4, np.uint8), ValueError, "dimensions"),
    (np.zeros((0, 4), np.uint8), ValueError, "row"),
    (np.zeros((4, 8), np.uint8)[:, ::2], ValueError, "C-contiguous"),
])
def test_bad_arrays_are_refused(array, error, message):
    with pytest.raises(error, match=message):
        qx.Image.from_array(array)


def test_bad_conversions_raise():
    img = qx.Image.new(qx.GRAY, 4, 4)
    with pytest.raises(TypeError, match="RGB"):
        img.gray()
    with pytest.raises(TypeError, match="RGB or RGBA"):
        img.channel("red")
    with pytest.raises(ValueError, match="channel must be"):
        qx.Image.new(qx.RGB, 4, 4).channel("purple")
    with pytest.raises(ValueError, match="unknown image type"):
        img.cast("cmyk")
    with pytest.raises(qx.Error) as info:
        qx.Image.new(qx.GRAY, 0, 4)
    assert info.value.code == qx.QX_ERR_BAD_SIZE and info.value.name == "QX_ERR_BAD_SIZE"
