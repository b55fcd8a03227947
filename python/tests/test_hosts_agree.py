"""The C host example and the Python example inspect the same pictures and
print the same feature tables, number for number."""
import pathlib
import subprocess
import sys

import numpy as np
import pytest

import qx

from conftest import ROOT, SAMPLE

SCRIPT = ROOT / "examples" / "host-python" / "inspect_picture.py"


def run(command):
    done = subprocess.run([str(c) for c in command], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


@pytest.fixture(scope="module")
def pictures(tmp_path_factory):
    """The sample, and a gray picture of rings and bars that touch the borders."""
    folder = tmp_path_factory.mktemp("pictures")
    y, x = np.mgrid[0:90, 0:130]
    a = np.full((90, 130), 40, np.uint8)
    a[(np.hypot(x - 30, y - 30) < 25) & (np.hypot(x - 30, y - 30) > 12)] = 220
    a[:, 120:] = 200
    a[80:, :70] = 180
    a[50:60, 60:100] = 90 + x[50:60, 60:100]
    qx.Image.from_array(a).save(folder / "rings.png")
    return [(SAMPLE, []), (folder / "rings.png", []), (folder / "rings.png", [150, 5])]


def test_c_and_python_tables_agree(build_dir, pictures):
    host = build_dir / "bin" / "qxhost"
    for picture, options in pictures:
        c_status, c_table, c_err = run([host, picture, *options])
        py_status, py_table, py_err = run([sys.executable, SCRIPT, picture, *options])
        assert (c_status, py_status) == (0, 0), (c_err, py_err)
        assert c_table.count("\n") >= 3, c_table
        assert py_table == c_table, picture


def test_both_hosts_refuse_a_missing_picture(build_dir, tmp_path):
    for command in ([build_dir / "bin" / "qxhost"], [sys.executable, SCRIPT]):
        status, out, err = run([*command, tmp_path / "missing.png"])
        assert status == 1 and out == ""
        assert "missing.png" in err
