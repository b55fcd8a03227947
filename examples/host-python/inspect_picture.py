#!/usr/bin/python3
"""The typical inspection of one picture with the qx Python package, printed
as one CSV line of features per blob: the same table, number for number, as
the C host example (examples/host-c).

    inspect_picture.py [picture [threshold [min-area]]]

Load the picture, cast it to gray, keep the gray values at or above the
threshold (Otsu's level when none is given or it is negative), label the
binary image into raw blobs (8-connected, at least min-area pixels, 20 by
default) and measure every blob.  Run with PYTHONPATH pointing at python/
after `make python`.
"""
import sys

import qx

def inspect(path, threshold=-1, min_area=20):
    """The feature columns of every blob of the picture (BlobList.features)."""
    with qx.load(path) as picture, picture.cast(qx.GRAY) as gray:
        level = threshold if threshold >= 0 else qx.otsu_threshold(gray)
        with qx.threshold(gray, level) as binary, \
                qx.label(binary, eight_connected=True, min_area=min_area) as blobs:
            return blobs.features(gray)


def main(argv):
    if len(argv) > 4:
        print("usage: inspect_picture.py [picture [threshold -1..255 [min-area]]]",
              file=sys.stderr)
        return 2
    path = argv[1] if len(argv) > 1 else "parts.png"
    try:
        threshold = int(argv[2]) if len(argv) > 2 else -1
        min_area = int(argv[3]) if len(argv) > 3 else 20
    except ValueError:
        print("threshold and min-area are whole numbers", file=sys.stderr)
        return 2
    try:
        columns = inspect(path, threshold, min_area)
    except qx.Error as error:
        print(f"inspect_picture.py: cannot read '{path}' ({error})", file=sys.stderr)
        return 1
    sys.stdout.write(qx.format_table(columns))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
