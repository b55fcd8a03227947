"""The reading bank."""
import pytest

import qx


def test_every_type_round_trips_with_its_tag():
    bank = qx.ReadingBank()
    values = [("add_integer", -7, qx.ELEM_INTEGER), ("add_large", 2**40, qx.ELEM_LARGE),
              ("add_decimal", 0.25, qx.ELEM_DECIMAL), ("add_string", "näh", qx.ELEM_STRING),
              ("add_bool", True, qx.ELEM_BOOL), ("add_byte", 255, qx.ELEM_BYTE),
              ("add_rgb", (1, 2, 3), qx.ELEM_RGB), ("add_point", (1.5, -2.0), qx.ELEM_POINT),
              ("add_rect", (1.0, 2.0, 3.0, 4.0), qx.ELEM_RECT)]
    for i, (method, value, elem) in enumerate(values):
        assert getattr(bank, method)(value, tag=f"t{i}") == i
        assert bank.type(i) == elem
    assert len(bank) == len(values)
    assert [v for _, v in bank.items()] == [v for _, v, _ in values]
    assert bank.find("T3") == 3 and bank.tag(-1) == "t8" and bank.find("none") == -1
    assert bank.text(7) == "1.500000,-2.000000, "
    assert bank.text(3) == '"näh", '


def test_refused_input():
    bank = qx.ReadingBank()
    with pytest.raises(ValueError, match="32"):
        bank.add_integer(1, tag="x" * 33)
    assert len(bank) == 0
    bank.add_integer(1, tag="x" * 32)
    with pytest.raises(IndexError):
        bank[1]
    with pytest.raises(ValueError):
        bank.add_point((1.0, 2.0, 3.0))
    with pytest.raises(ValueError):
        bank.add_byte(256)
    with bank:
        pass
    with pytest.raises(ValueError, match="closed"):
        len(bank)
