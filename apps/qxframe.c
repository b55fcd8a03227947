/* qxframe - creates a few images and matrices and prints what it made.
 * A plain C99 host of the SDK: it includes only the public headers. */
#include <qx/qx.h>

#include <stdio.h>
#include <string.h>

static void printHelp(void)
{
    printf("Usage: qxframe [-h | --help]\n"
           "\n"
           "Shows the frame libraries of the qx SDK at work: prints the SDK's version\n"
           "and the directory it started in, creates images of several types and\n"
           "layouts (padded and unpadded rows, a float colour space, an empty dummy,\n"
           "a copy, and one too large to allocate, which fails cleanly with its error\n"
           "code) and prints their type, size, pitch and ownership, then turns a small\n"
           "integer matrix half a turn and prints it.  It reads no files and writes\n"
           "nothing but this report to standard output.\n"
           "\n"
           "Exit status: 0, or 2 for an unknown argument.\n");
}

/* Reports one image's type, size, row pitch, byte count, alignment and whether qxiIsVirtual calls
   it a view or owning. A null image stands for a failed creation, so the thread's last error code
   and its message are printed instead. */
static void describeImage(const char *what, const QxImage *img)
{
    if (!img) {
        int32_t code = qxGetLastError();
        printf("%-26s failed, last error %d (%s)\n", what, code, qxGetErrorMessage(code));
        return;
    }
    printf("%-26s type %5d  %4d x %-4d  pitch %5d  bytes %8lld  align %u  %s\n", what,
           qxiGetType(img), qxiGetWidth(img), qxiGetHeight(img), qxiGetPitch(img),
           (long long)qxiGetSize(img), (unsigned)qxiGetAlignBytes(img),
           qxiIsVirtual(img) ? "view" : "owning");
}

int main(int argc, char **argv)
{
    /* Only a lone -h or --help prints the help and exits 0. With anything after a help flag, the
       second argument is named as unknown, otherwise the first, and the exit status is 2. */
    if (argc > 1) {
        int help = !strcmp(argv[1], "-h") || !strcmp(argv[1], "--help");
        if (help && argc == 2) {
            printHelp();
            return 0;
        }
        fprintf(stderr, "qxframe: unknown argument '%s' (see --help)\n", help ? argv[2] : argv[1]);
        return 2;
    }
    int32_t major = 0, minor = 0;
    /* qxGetVersion returns the version text and fills major and minor through the two pointers. */
    const char *version = qxGetVersion(&major, &minor);
    printf("qx SDK %s (%d.%d), started in %s\n\n", version, major, minor, qxGetAppPath());

    QxImage *gray = qxCreateImage(QIT_GRAY, 640, 480);
    QxImage *rgb = qxCreateImage(QIT_RGB, 5, 3);
    QxImage *packed = qxCreateImageE1(QIT_RGB, 5, 3, 0);
    QxImage *hsv = qxCreateImageE3(QIT_HSV, 320, 240);
    QxImage *dummy = qxCreateDummy();
    QxImage *copy = qxiCloneE1(packed, 1, NULL);
    /* 2^20 x 2^20 is 2^40 pixels. When this creation fails, the pointer stays null, describeImage
       reports the error, and the program carries on. */
    QxImage *tooBig = qxCreateImage(QIT_RGBA, 1 << 20, 1 << 20);
    describeImage("gray 640 x 480", gray);
    describeImage("rgb 5 x 3", rgb);
    describeImage("unpadded rgb 5 x 3", packed);
    describeImage("hsv 320 x 240", hsv);
    describeImage("dummy", dummy);
    describeImage("normal copy of unpadded", copy);
    describeImage("rgba 2^20 x 2^20", tooBig);

    QxMatrix *labels = qxCreateMatrix(QX_32SC1, 3, 5);
    if (labels) {
        int32_t y, x;
        /* Each cell gets y * 10 + x, so row 2, column 3 holds 23. The pitch is in bytes, so
           dividing it by 4 gives the int32 stride of a row. */
        for (y = 0; y < labels->height; ++y)
            for (x = 0; x < labels->width; ++x)
                labels->data.i[y * labels->pitch / 4 + x] = y * 10 + x;
        qxmFlip(labels, 0);
        printf("\nint matrix 3 x 5 turned half a turn:\n");
        for (y = 0; y < labels->height; ++y) {
            for (x = 0; x < labels->width; ++x)
                printf(" %3d", labels->data.i[y * labels->pitch / 4 + x]);
            printf("\n");
        }
    }

    /* Released in the reverse order of creation. */
    qxDestroyMatrix(labels);
    qxDestroyImage(tooBig);
    qxDestroyImage(copy);
    qxDestroyImage(dummy);
    qxDestroyImage(hsv);
    qxDestroyImage(packed);
    qxDestroyImage(rgb);
    qxDestroyImage(gray);
    return 0;
}
