"""Image files and encoded bytes."""
import numpy as np
import pytest

import qx

from conftest import SAMPLE


def test_sample_loads_as_rgb():
    img = qx.load(SAMPLE)
    assert (img.type_name, img.width, img.height) == ("RGB", 400, 300)


def test_lossless_round_trips(tmp_path):
    a = (np.arange(5 * 7 * 3) % 256).astype(np.uint8).reshape(5, 7, 3)
    img = qx.Image.from_array(a)
    img.save(tmp_path / "x.png")
    np.testing.assert_array_equal(qx.load(str(tmp_path / "x.png")).to_array(), a)
    data = img.encode(qx.FORMAT_BMP)
    assert data[:2] == b"BM"
    np.testing.assert_array_equal(qx.decode(data).to_array(), a)
    np.testing.assert_array_equal(qx.decode(bytearray(data), qx.FORMAT_BMP).to_array(), a)


def test_load_and_save_failures_carry_the_code(tmp_path):
    cases = [(lambda: qx.load(tmp_path / "missing.png"), qx.QX_ERR_LOAD_FAILED),
             (lambda: qx.load(SAMPLE, "nosuchformat"), qx.QX_ERR_BAD_TYPE),
             (lambda: qx.decode(b"not an image at all"), qx.QX_ERR_BAD_TYPE),
             (lambda: qx.Image.new(qx.GRAY, 4, 4).save(tmp_path / "no" / "dir.png"),
              qx.QX_ERR_FAILED)]
    for call, code in cases:
        with pytest.raises(qx.Error) as info:
            call()
        assert info.value.code == code, info.value
        assert info.value.name in str(info.value)
    with pytest.raises(ValueError, match="no bytes"):
        qx.decode(b"")
    with pytest.raises(TypeError):
        qx.load(42)
