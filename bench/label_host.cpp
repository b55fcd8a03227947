// label_host - the C side of the Python binding's overhead benchmark
// (python_overhead.py): the same labelling call a C host makes, timed here,
// on the scene of bench_blobs.
//
//   qxbench_label_host --write FILE        the scene as width x height bytes
//   qxbench_label_host --time FILE REPS    seconds of each of REPS calls of
//                                          qxTransToRawList(8-connected,
//                                          minimum area 0) plus the release
//                                          of its list, one per line
#include "blob_scene.h"

#include <qx/blob.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int writeScene(const char *path)
{
    QxImage *img = qxbench::makeBlobScene();
    FILE *f = img ? std::fopen(path, "wb") : nullptr;
    bool ok = f != nullptr;
    for (int y = 0; ok && y < img->height; ++y)
        ok = std::fwrite(img->data.ptr + static_cast<int64_t>(y) * img->pitch, 1,
                         static_cast<size_t>(img->width), f) == static_cast<size_t>(img->width);
    if (f && std::fclose(f) != 0)
        ok = false;
    qxDestroyImage(img);
    return ok ? 0 : 1;
}

// The scene file into an owning binary image, as the Python side makes it.
QxImage *readScene(const char *path)
{
    const int w = qxbench::kSceneWidth, h = qxbench::kSceneHeight;
    FILE *f = std::fopen(path, "rb");
    QxImage *img = f ? qxCreateImage(QIT_BIN, w, h) : nullptr;
    bool ok = img != nullptr;
    for (int y = 0; ok && y < h; ++y)
        ok = std::fread(img->data.ptr + static_cast<int64_t>(y) * img->pitch, 1,
                        static_cast<size_t>(w), f) == static_cast<size_t>(w);
    if (f)
        std::fclose(f);
    if (!ok) {
        qxDestroyImage(img);
        return nullptr;
    }
    return img;
}

int timeLabelling(const char *path, int reps)
{
    QxImage *img = readScene(path);
    if (!img)
        return 1;
    for (int i = 0; i < reps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        QxSequence *list = qxTransToRawList(img, 1, 0);
        qxReleaseBlobList(&list);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.9f\n", took.count());
    }
    qxDestroyImage(img);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && !std::strcmp(argv[1], "--write"))
        return writeScene(argv[2]);
    if (argc == 4 && !std::strcmp(argv[1], "--time") && std::atoi(argv[3]) > 0)
        return timeLabelling(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: qxbench_label_host --write FILE | --time FILE REPS\n");
    return 2;
}
