"""The batch example on a local Dask cluster of two worker processes gives
the same tables and summary as the serial run."""
import csv
import subprocess
import sys

import numpy as np

import qx

from conftest import ROOT, SAMPLE

SCRIPT = ROOT / "examples" / "batch" / "inspect_folder.py"


def make_folder(folder):
    """Six pictures: the sample and variants of it, plus a damaged file."""
    folder.mkdir()
    sample = qx.load(SAMPLE).to_array()
    variants = {"a.png": sample, "b.png": sample[::-1], "c.png": sample[:, ::-1],
                "d.bmp": sample[40:260, 30:330], "e.png": 255 - sample,
                "f.tif": np.ascontiguousarray(sample.transpose(1, 0, 2))}
    for name, pixels in variants.items():
        qx.Image.from_array(pixels, copy=True).save(folder / name)
    (folder / "g.png").write_bytes(b"not a picture")
    (folder / "notes.txt").write_text("not a picture either")


def run(args):
    return subprocess.run([sys.executable, str(SCRIPT), *map(str, args)], capture_output=True,
                          text=True, timeout=120)


def summary(folder):
    with open(folder / "summary.csv", newline="") as f:
        return [{k: v for k, v in row.items() if k != "seconds"} for row in csv.DictReader(f)]


def test_cluster_equals_serial(tmp_path):
    make_folder(tmp_path / "in")
    serial = run([tmp_path / "in", tmp_path / "serial", "--serial"])
    # Chunks of two pictures: four tasks over the two workers.
    cluster = run([tmp_path / "in", tmp_path / "cluster", "--workers", "2", "--chunk", "2"])
    for done in (serial, cluster):
        assert done.returncode == 1, done.stderr  # g.png cannot be read
        assert "g.png" in done.stderr and "6 of 7 pictures" in done.stdout
        assert "ERROR" not in done.stderr and "Traceback" not in done.stderr, done.stderr
    assert "100% Completed" in cluster.stdout  # Dask's progress bar
    names = sorted(p.name for p in (tmp_path / "serial").iterdir())
    assert names == ["a.png.csv", "b.png.csv", "c.png.csv", "d.bmp.csv", "e.png.csv",
                     "f.tif.csv", "summary.csv"]
    tables = set()
    for name in names[:-1]:
        table = (tmp_path / "serial" / name).read_text()
        assert (tmp_path / "cluster" / name).read_text() == table
        assert table.count("\n") >= 2
        tables.add(table)
    assert len(tables) == len(names) - 1  # each picture has its own table

    rows = summary(tmp_path / "serial")
    assert rows == summary(tmp_path / "cluster")
    assert [r["picture"] for r in rows] == ["a.png", "b.png", "c.png", "d.bmp", "e.png",
                                            "f.tif", "g.png"]
    by_name = {r["picture"]: r for r in rows}
    assert by_name["g.png"]["status"] == "failed" and by_name["g.png"]["error"]
    assert (by_name["f.tif"]["width"], by_name["f.tif"]["height"]) == ("300", "400")
    # The summary's counts are those of the picture's own table.
    a_table = (tmp_path / "serial" / "a.png.csv").read_text().splitlines()[1:]
    assert int(by_name["a.png"]["blobs"]) == len(a_table)
    assert int(by_name["a.png"]["total_area"]) == sum(int(l.split(",")[1]) for l in a_table)
