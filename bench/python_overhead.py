#!/usr/bin/python3
"""The Python binding's overhead, measured in one run:

  labelling   qx.label(image) plus the release of its list, against the same
              call (qxTransToRawList + qxReleaseBlobList) from a C program, on
              the 4000 x 3000 scene of bench_blobs (goal: within 1.05x);
  conversion  qx.Image.from_array(a, copy=True) of a 4000 x 3000 RGB array
              against numpy.copy(a) (goal: within 1.1x), and the zero-copy
              view Image.from_array(a).

The C and the Python timings alternate in rounds so that both see the same
load of the machine; each figure is the fastest of its calls (the one least
disturbed by other work on the machine), and the ratios are the medians of
the rounds' ratios.

  python_overhead.py HELPER [ROUNDS]     (HELPER: the qxbench_label_host program)
"""
import ctypes
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import qx

REPS = 7


def best_time(call, reps=REPS):
    times = []
    for _ in range(reps):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


class InProcessC:
    """The same C call made from this process through ctypes, on an image
    built with the C API: the binding's own overhead is the difference to
    qx.label, free of what differs between two processes."""

    def __init__(self, helper, pixels):
        lib = pathlib.Path(helper).resolve().parent.parent / "lib"
        self.pixo = ctypes.CDLL(str(lib / "libpixo.so.5"))
        self.blob = ctypes.CDLL(str(lib / "libblob.so.5"))
        self.pixo.qxCreateImage.restype = ctypes.c_void_p
        self.pixo.qxCreateImage.argtypes = [ctypes.c_int32] * 3
        self.pixo.qxiGetData.restype = ctypes.c_void_p
        self.pixo.qxiGetData.argtypes = [ctypes.c_void_p]
        self.pixo.qxiGetPitch.argtypes = [ctypes.c_void_p]
        self.pixo.qxDestroyImage.argtypes = [ctypes.c_void_p]
        self.blob.qxTransToRawList.restype = ctypes.c_void_p
        self.blob.qxTransToRawList.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_uint32]
        self.blob.qxReleaseBlobList.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
        h, w = pixels.shape
        self.image = self.pixo.qxCreateImage(qx.BIN, w, h)
        data, pitch = self.pixo.qxiGetData(self.image), self.pixo.qxiGetPitch(self.image)
        for y in range(h):
            ctypes.memmove(data + y * pitch, pixels[y].ctypes.data, w)

    def label(self):
        seq = ctypes.c_void_p(self.blob.qxTransToRawList(self.image, 1, 0))
        self.blob.qxReleaseBlobList(ctypes.byref(seq))

    def close(self):
        self.pixo.qxDestroyImage(self.image)


def best_pair(first, second, reps=REPS):
    """Fastest times of two calls made in turns, so both meet the same load."""
    a, b = [], []
    for _ in range(reps):
        for call, times in ((first, a), (second, b)):
            start = time.perf_counter()
            call()
            times.append(time.perf_counter() - start)
    return min(a), min(b)


def c_labelling(helper, scene):
    out = subprocess.run([helper, "--time", scene, str(REPS)], check=True, capture_output=True,
                         text=True).stdout
    return min(float(line) for line in out.split())


def main(argv):
    helper = argv[1]
    rounds = int(argv[2]) if len(argv) > 2 else 3
    with tempfile.NamedTemporaryFile(suffix=".raw") as scene:
        subprocess.run([helper, "--write", scene.name], check=True)
        pixels = np.fromfile(scene.name, np.uint8).reshape(3000, 4000)
        image = qx.Image.from_array(pixels, copy=True, binary=True)
        print(f"scene: {len(qx.label(image))} blobs in 4000 x 3000")
        direct = InProcessC(helper, pixels)
        rgb = np.random.default_rng(7).integers(0, 256, (3000, 4000, 3), dtype=np.uint8)

        print(f"{'round':>5} {'C label':>10} {'ctypes':>10} {'Py label':>10} {'ratio':>6} "
              f"{'/ctypes':>7}   "
              f"{'np.copy':>9} {'from_array':>10} {'ratio':>6} {'view':>9}")
        label_ratios, direct_ratios, copy_ratios = [], [], []
        for r in range(rounds):
            c = c_labelling(helper, scene.name)
            same, py = best_pair(direct.label, lambda: qx.label(image).close())
            copy, convert = best_pair(lambda: np.copy(rgb),
                                      lambda: qx.Image.from_array(rgb, copy=True).close())
            view = best_time(lambda: qx.Image.from_array(rgb).close())
            label_ratios.append(py / c)
            direct_ratios.append(py / same)
            copy_ratios.append(convert / copy)
            print(f"{r + 1:>5} {c * 1e3:>8.1f}ms {same * 1e3:>8.1f}ms {py * 1e3:>8.1f}ms "
                  f"{py / c:>6.3f} {py / same:>7.3f}   "
                  f"{copy * 1e3:>7.2f}ms {convert * 1e3:>8.2f}ms {convert / copy:>6.3f} "
                  f"{view * 1e6:>7.1f}us")
        direct.close()
    print("\nratios (Python / peer, median of the rounds; below 1 means faster)")
    print(f"  qx.label from Python / the same call from C     {statistics.median(label_ratios):6.3f}"
          "   (goal 1.05)")
    print(f"  qx.label / the same call through ctypes here    {statistics.median(direct_ratios):6.3f}"
          "   (the binding's own overhead)")
    print(f"  Image.from_array(copy=True) / numpy.copy        {statistics.median(copy_ratios):6.3f}"
          "   (goal 1.10; the view costs no copy)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
