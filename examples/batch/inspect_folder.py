#!/usr/bin/python3
"""Batch inspection of a folder of pictures on a Dask cluster.

    inspect_folder.py INPUT OUTPUT [--scheduler ADDRESS | --workers N | --serial]
                      [--threshold T] [--min-area A] [--chunk C] [--quiet]

Every picture of INPUT (png, jpg, jpeg, bmp, tif, tiff, pgm, ppm, gif) gets
the typical inspection (gray, threshold at Otsu's level or T, 8-connected
raw blobs of at least A pixels) and one table of blob features, written to
OUTPUT/<picture name>.csv in the form of the C host example
(examples/host-c).  OUTPUT/summary.csv has one line per picture for the
whole run: its size, threshold, blob count, total and largest blob area,
the seconds its inspection took, and the error of a picture that could not
be inspected.

The pictures are inspected by a dask.distributed cluster: by default a
local one of N worker processes (2), one thread each; --scheduler connects
to a running cluster instead (its workers need the qx package and must be
able to read the INPUT paths); --serial inspects in this process.  Pictures
go to the workers in chunks of C (by default about four chunks per worker),
one task per chunk, so the scheduler's cost per task is paid a few times
rather than once per picture; Dask's progress bar shows the chunks as they
finish (--quiet leaves it out).  The tables do not depend on where they
were made.

The workers only measure: they answer the tables' text and this process
writes the files.  A picture that cannot be inspected is reported on
stderr and the exit status is 1; the other tables are still written.
"""
import argparse
import csv
import math
import os
import pathlib
import sys
import time

import qx

PICTURE_SUFFIXES = {".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".pgm", ".ppm", ".gif"}
SUMMARY_COLUMNS = ("picture", "status", "width", "height", "threshold", "blobs", "total_area",
                   "largest_area", "seconds", "error")
# The table's columns: those the C host prints, and nothing it does not.
TABLE_FEATURES = list(qx.FEATURES + qx.GRAY_FEATURES)


def inspect_picture(path, threshold=-1, min_area=20):
    """The inspection of one picture: a dict of its summary line, with its
    feature table as CSV text under "table" (None when it failed)."""
    start = time.perf_counter()
    line = dict.fromkeys(SUMMARY_COLUMNS, "")
    line.update(picture=path, table=None)
    try:
        with qx.load(path) as picture, picture.cast(qx.GRAY) as gray:
            line.update(width=gray.width, height=gray.height)
            level = threshold if threshold >= 0 else qx.otsu_threshold(gray)
            with qx.threshold(gray, level) as binary, \
                    qx.label(binary, eight_connected=True, min_area=min_area) as blobs:
                table = blobs.features(gray, names=TABLE_FEATURES)
        areas = table["area"]
        line.update(status="ok", threshold=level, blobs=len(areas), total_area=int(areas.sum()),
                    largest_area=int(areas.max()) if len(areas) else 0,
                    table=qx.format_table(table))
    except (qx.Error, TypeError, ValueError) as error:
        line.update(status="failed", error=str(error))
    line["seconds"] = f"{time.perf_counter() - start:.4f}"
    return line


def inspect_chunk(paths, threshold=-1, min_area=20):
    """One task of the cluster: the inspections of a chunk of pictures."""
    return [inspect_picture(p, threshold, min_area) for p in paths]


def pictures_in(folder):
    return sorted(str(p) for p in pathlib.Path(folder).iterdir()
                  if p.is_file() and p.suffix.lower() in PICTURE_SUFFIXES)


def chunks_of(paths, chunk):
    return [paths[i:i + chunk] for i in range(0, len(paths), chunk)]


def run_serial(paths, threshold, min_area):
    return inspect_chunk(paths, threshold, min_area)


def run_on_cluster(paths, threshold, min_area, scheduler=None, workers=2, chunk=None,
                   show_progress=True):
    import dask
    from dask.distributed import Client, LocalCluster, progress

    if scheduler:
        cluster, client = None, Client(scheduler)
    else:
        # Workers forked from this process start with qx and numpy already
        # imported, in a fraction of the time a fresh interpreter takes.
        with dask.config.set({"distributed.worker.multiprocessing-method": "fork"}):
            cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                   dashboard_address=None)
        client = Client(cluster)
    try:
        if chunk is None:
            slots = max(1, sum(client.nthreads().values()))
            chunk = max(1, math.ceil(len(paths) / (4 * slots)))
        futures = client.map(inspect_chunk, chunks_of(paths, chunk), threshold=threshold,
                             min_area=min_area, pure=False)
        if show_progress and futures:
            progress(futures)
            print(flush=True)
            # The scheduler feeds the bar every 100 ms and sees it gone at
            # its next feed; closing the cluster before that would cancel
            # the feed and log the cancellation as an error.
            time.sleep(0.25)
        return [line for lines in client.gather(futures) for line in lines]
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


def write_results(results, output):
    """Writes one table per picture and the run's summary.csv; answers the
    number of failures."""
    output = pathlib.Path(output)
    output.mkdir(parents=True, exist_ok=True)
    failures = 0
    for line in results:
        if line["table"] is None:
            print(f"inspect_folder.py: {line['picture']}: {line['error']}", file=sys.stderr)
            failures += 1
            continue
        (output / (pathlib.Path(line["picture"]).name + ".csv")).write_text(line["table"])
    with open(output / "summary.csv", "w", newline="") as f:
        writer = csv.DictWriter(f, SUMMARY_COLUMNS, extrasaction="ignore")
        writer.writeheader()
        for line in results:
            writer.writerow(dict(line, picture=pathlib.Path(line["picture"]).name))
    return failures


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("input", help="folder of pictures")
    parser.add_argument("output", help="folder for the tables (made when missing)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", help="address of a running Dask scheduler")
    where.add_argument("--workers", type=int, default=2,
                       help="worker processes of the local cluster (default 2)")
    where.add_argument("--serial", action="store_true", help="inspect in this process")
    parser.add_argument("--threshold", type=int, default=-1,
                        help="gray level 0..255 (default: Otsu's level per picture)")
    parser.add_argument("--min-area", type=int, default=20, help="smallest blob kept (20)")
    parser.add_argument("--chunk", type=int, default=None,
                        help="pictures per task (default: about four tasks per worker)")
    parser.add_argument("--quiet", action="store_true", help="no progress bar")
    args = parser.parse_args(argv)
    if (not -1 <= args.threshold <= 255 or args.min_area < 0 or args.workers < 1
            or (args.chunk is not None and args.chunk < 1)):
        parser.error("threshold is -1..255, min-area 0 or more, workers and chunk 1 or more")

    start = time.perf_counter()
    paths = pictures_in(args.input)
    if args.serial:
        results = run_serial(paths, args.threshold, args.min_area)
    else:
        results = run_on_cluster(paths, args.threshold, args.min_area, args.scheduler,
                                 args.workers, args.chunk, not args.quiet)
    failures = write_results(results, args.output)
    blobs = sum(int(line["blobs"] or 0) for line in results)
    print(f"{len(paths) - failures} of {len(paths)} pictures inspected into {args.output} "
          f"({blobs} blobs, {time.perf_counter() - start:.2f} s); summary in "
          f"{os.path.join(args.output, 'summary.csv')}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
