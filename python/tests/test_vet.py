"""Formats FreeImage's own readers decode: checked files, trusted-only formats."""
import struct

import numpy as np
import pytest

import qx


def test_icon_whose_depth_no_bitmap_has_is_refused():
    # One 4 x 4 icon of 64 bits a pixel: the reader overran its bitmap.
    ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 4, 4, 0, 0, 1, 64, 117, 22)
    ico += struct.pack("<IiiHH", 40, 4, 8, 1, 64) + bytes(24)
    ico += bytes((i * 37) % 256 for i in range(139 - len(ico)))
    with pytest.raises(qx.Error) as info:
        qx.decode(ico, 1)
    assert info.value.code == qx.QX_ERR_LOAD_FAILED


def test_jpeg_2000_reads_only_when_turned_on():
    a = (np.arange(41 * 67 * 3) % 251).astype(np.uint8).reshape(41, 67, 3)
    data = qx.Image.from_array(a).encode(30)  # J2K
    assert not qx.trusted_load_format("j2k")
    with pytest.raises(qx.Error) as info:
        qx.decode(data, 30)
    assert info.value.code == qx.QX_ERR_LOAD_FAILED
    qx.set_trusted_load_format("J2K")
    try:
        assert qx.trusted_load_format(30)
        img = qx.decode(data, 30)
        assert (img.width, img.height) == (67, 41)
    finally:
        qx.set_trusted_load_format("j2k", False)
    assert not qx.trusted_load_format("j2k")
    with pytest.raises(qx.Error) as info:
        qx.set_trusted_load_format(qx.FORMAT_PNG)
    assert info.value.code == qx.QX_ERR_BAD_ARGUMENT
    with pytest.raises(ValueError, match="trusted"):
        qx.set_trusted_load_format("png")
