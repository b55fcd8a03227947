"""Objects are released by Python's lifetime rules (nothing leaks, nothing is
released twice) and threads share the SDK safely."""
import gc
import threading

import numpy as np

import qx

from conftest import SAMPLE


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


def inspect_once():
    picture = qx.load(SAMPLE)
    gray = picture.cast(qx.GRAY)
    blobs = qx.label(qx.threshold(gray, qx.otsu_threshold(gray)), min_area=20)
    first = blobs[0]
    view = gray.to_array()
    table = blobs.features(gray)
    bank = qx.ReadingBank()
    bank.add_integer(int(table["area"][0]), "area")
    if len(table["area"]) % 2:  # half the objects closed early, half left to Python
        blobs.close()
        picture.close()
    return first.area + int(view[0, 0]) + len(bank)


def test_repeated_inspections_do_not_grow_memory():
    for _ in range(20):  # warm up the allocators
        inspect_once()
    gc.collect()
    before = resident_bytes()
    for _ in range(300):  # a leaked picture alone would be 300 x 360 KB
        inspect_once()
    gc.collect()
    assert resident_bytes() - before < 16 * 1024 * 1024


def test_threads_inspect_in_parallel_with_equal_results():
    gray = qx.load(SAMPLE).cast(qx.GRAY)
    binary = qx.threshold(gray, qx.otsu_threshold(gray))
    expected = qx.label(binary).features(gray)
    big = qx.Image.from_array(np.tile(binary.to_array(), (4, 4)), binary=True)
    big_count = len(qx.label(big))
    results, errors = [], []

    def work():
        try:
            for _ in range(5):
                table = qx.label(binary).features(gray)
                results.append(all(np.array_equal(table[k], expected[k], equal_nan=True)
                                   for k in expected))
                results.append(len(qx.label(big)) == big_count)
        except Exception as error:  # pragma: no cover - reported below
            errors.append(error)

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors and len(results) == 40 and all(results)
