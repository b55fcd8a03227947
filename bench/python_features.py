#!/usr/bin/python3
"""Blob features from Python against OpenCV's connected components:
qx.label(binary) plus features(names=[area, centroid, box]) against
cv2.connectedComponentsWithStats(binary) (which labels and measures the
same: area, centroid, left, top, width, height), both single-threaded, on
the 4000 x 3000 scene of bench_blobs (goal: at most 1.5x).  The full table
(every feature) is timed too, for information.

The two sides alternate in rounds so that both see the same load of the
machine; each figure is the fastest of its calls, and the ratio is the
median of the rounds' ratios.

  python_features.py HELPER [ROUNDS]     (HELPER: the qxbench_label_host program)
"""
import statistics
import subprocess
import sys
import tempfile

import numpy as np

import qx
# The same alternating timer as the binding's overhead benchmark beside it.
from python_overhead import best_pair

REPS = 5
NAMES = ["area", "centroid_x", "centroid_y", "left", "top", "width", "height"]


def main(argv):
    try:
        import cv2
    except ImportError:
        print("python_features: python3-opencv is not installed; nothing to compare with")
        return 0
    cv2.setNumThreads(1)
    helper = argv[1]
    rounds = int(argv[2]) if len(argv) > 2 else 3
    with tempfile.NamedTemporaryFile(suffix=".raw") as scene:
        subprocess.run([helper, "--write", scene.name], check=True)
        pixels = np.fromfile(scene.name, np.uint8).reshape(3000, 4000)

    def ours():
        with qx.label(pixels) as blobs:
            return blobs.features(names=NAMES)

    def theirs():
        return cv2.connectedComponentsWithStats(pixels, connectivity=8)

    table = ours()
    count, _, stats, centroids = theirs()
    # The same blobs, measured alike (OpenCV's label 0 is the background).
    assert len(table["area"]) == count - 1
    assert sorted(table["area"].tolist()) == sorted(stats[1:, cv2.CC_STAT_AREA].tolist())
    print(f"scene: {count - 1} blobs in 4000 x 3000")
    print(f"{'round':>5} {'cv2 cc+stats':>13} {'qx names':>10} {'ratio':>6} {'qx all':>9}")
    ratios = []
    for r in range(rounds):
        cv, py = best_pair(theirs, ours, REPS)
        everything, _ = best_pair(lambda: qx.label(pixels).features(), lambda: None, 2)
        ratios.append(py / cv)
        print(f"{r + 1:>5} {cv * 1e3:>11.1f}ms {py * 1e3:>8.1f}ms {py / cv:>6.3f} "
              f"{everything * 1e3:>7.1f}ms")
    print("\nratio (Python / peer, median of the rounds; below 1 means faster)")
    print(f"  qx.label + features(area, centroid, box) / cv2.connectedComponentsWithStats"
          f"   {statistics.median(ratios):6.3f}   (goal 1.5)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
