#!/usr/bin/python3
"""Batch inspection of a folder of pictures on a Dask cluster.

    inspect_folder.py INPUT OUTPUT [--scheduler ADDRESS | --workers N | --serial]
                      [--threshold T] [--min-area A]

Every picture of INPUT (png, jpg, jpeg, bmp, tif, tiff, pgm, ppm, gif) gets
the typical inspection (gray, threshold at Otsu's level or T, 8-connected
raw blobs of at least A pixels) and one table of blob features, written to
OUTPUT/<picture name>.csv in the form of the C host example
(examples/host-c).  The pictures are inspected by a dask.distributed
cluster: by default a local one of N worker processes (2), one thread each;
--scheduler connects to a running cluster instead (its workers need the qx
package and must be able to read the INPUT paths); --serial inspects in this
process.  The tables do not depend on where they were made.

The workers only measure: they answer the table's text and this process
writes the files.  A picture that cannot be inspected is reported on
stderr and the exit status is 1; the other tables are still written.
"""
import argparse
import pathlib
import sys

import qx

PICTURE_SUFFIXES = {".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".pgm", ".ppm", ".gif"}


def inspect_picture(path, threshold=-1, min_area=20):
    """(picture path, CSV table text or None, error text or None)."""
    try:
        with qx.load(path) as picture, picture.cast(qx.GRAY) as gray:
            level = threshold if threshold >= 0 else qx.otsu_threshold(gray)
            with qx.threshold(gray, level) as binary, \
                    qx.label(binary, eight_connected=True, min_area=min_area) as blobs:
                return path, qx.format_table(blobs.features(gray)), None
    except (qx.Error, TypeError, ValueError) as error:
        return path, None, str(error)


def pictures_in(folder):
    return sorted(str(p) for p in pathlib.Path(folder).iterdir()
                  if p.is_file() and p.suffix.lower() in PICTURE_SUFFIXES)


def run_serial(paths, threshold, min_area):
    return [inspect_picture(p, threshold, min_area) for p in paths]


def run_on_cluster(paths, threshold, min_area, scheduler=None, workers=2):
    from dask.distributed import Client, LocalCluster

    if scheduler:
        cluster, client = None, Client(scheduler)
    else:
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        futures = client.map(inspect_picture, paths, threshold=threshold, min_area=min_area,
                             pure=False)
        return client.gather(futures)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


def write_tables(results, output):
    """Writes one table per picture; answers the number of failures."""
    output = pathlib.Path(output)
    output.mkdir(parents=True, exist_ok=True)
    failures = 0
    for path, table, error in results:
        if error is not None:
            print(f"inspect_folder.py: {path}: {error}", file=sys.stderr)
            failures += 1
            continue
        (output / (pathlib.Path(path).name + ".csv")).write_text(table)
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
    args = parser.parse_args(argv)
    if not -1 <= args.threshold <= 255 or args.min_area < 0 or args.workers < 1:
        parser.error("threshold is -1..255, min-area 0 or more, workers 1 or more")

    paths = pictures_in(args.input)
    if args.serial:
        results = run_serial(paths, args.threshold, args.min_area)
    else:
        results = run_on_cluster(paths, args.threshold, args.min_area, args.scheduler,
                                 args.workers)
    failures = write_tables(results, args.output)
    print(f"{len(paths) - failures} of {len(paths)} pictures inspected into {args.output}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
