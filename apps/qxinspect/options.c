/* options.c - the command line of qxinspect. */
#include "inspect.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#ifndef QX_SAMPLE_IMAGE
/* The image inspected when the command line names none. */
#define QX_SAMPLE_IMAGE "examples/parts.png"
#endif

static void printHelp(void)
{
    printf("Usage: qxinspect [options] [image]\n"
           "\n"
           "Finds the parts in a picture and measures them.  The picture is turned to\n"
           "gray; every pixel at or above a threshold counts as part of an object; the\n"
           "connected objects are labelled as blobs; the area, centroid, box, perimeter\n"
           "and circularity of each blob are printed as a table and stored in a reading\n"
           "bank, whose text form is printed too.  An annotated copy of the picture\n"
           "(each blob's box, centroid and number) is written as PNG.\n"
           "\n"
           "  image               picture file to inspect (PNG, JPEG, BMP, TIFF, ...);\n"
           "                      default: the sample picture\n"
           "                      %s\n"
           "  -t, --threshold N   gray level 0..255 at or above which a pixel belongs\n"
           "                      to an object (default: chosen by Otsu's method)\n"
           "  -a, --min-area N    smallest blob kept, in pixels (default 20)\n"
           "  -4                  4-connected blobs (default: 8-connected)\n"
           "  -o, --output FILE   annotated PNG (default: <image name>-inspected.png\n"
           "                      in the current directory)\n"
           "  -h, --help          this text\n"
           "\n"
           "Exit status: 0 on success, 1 when the picture cannot be read or the result\n"
           "cannot be written, 2 for a bad command line.\n",
           QX_SAMPLE_IMAGE);
}

/* A whole decimal number in [low, high]. */
static int parseNumber(const char *text, long low, long high, long *value)
{
    /* Returns 1 and sets *value only for a complete base-10 number in range. Overflow (errno), an
       empty string, trailing characters such as "12x", or an out-of-range value give 0 and leave
       *value untouched. strtol accepts leading whitespace, so " 7" passes. */
    char *end = NULL;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (errno || end == text || *end || v < low || v > high)
        return 0;
    *value = v;
    return 1;
}

/* The value of an option given as "-x VALUE" or "--name VALUE". */
static const char *optionValue(int argc, char **argv, int *i)
{
    /* An option that is the last argument has no value; it is reported here, and the caller
       returns -1. */
    if (*i + 1 >= argc) {
        fprintf(stderr, "qxinspect: option %s needs a value (see --help)\n", argv[*i]);
        return NULL;
    }
    /* Advancing *i makes the main loop skip the value, so it is never read as an image name. */
    return argv[++*i];
}

/* Returns 1 after printing help, -1 after printing an error to stderr, and 0 when the options are
   complete. The defaults are set first, so a later option overrides them, and a threshold of -1
   means no threshold was given. Options and the image name may come in any order. */
int parseOptions(int argc, char **argv, InspectOptions *options)
{
    options->input = NULL;
    options->output = NULL;
    options->threshold = -1;
    options->minArea = 20;
    options->eightConnected = 1;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        long v = 0;
        if (!strcmp(arg, "-h") || !strcmp(arg, "--help")) {
            printHelp();
            return 1;
        } else if (!strcmp(arg, "-t") || !strcmp(arg, "--threshold")) {
            const char *value = optionValue(argc, argv, &i);
            if (!value)
                return -1;
            if (!parseNumber(value, 0, 255, &v)) {
                fprintf(stderr,
                        "qxinspect: threshold must be a whole number from 0 to 255, not '%s'\n",
                        value);
                return -1;
            }
            options->threshold = (int)v;
        } else if (!strcmp(arg, "-a") || !strcmp(arg, "--min-area")) {
            const char *value = optionValue(argc, argv, &i);
            if (!value)
                return -1;
            /* The upper bound is the largest int32_t, so the value always fits the uint32_t field. */
            if (!parseNumber(value, 0, 2147483647L, &v)) {
                fprintf(stderr,
                        "qxinspect: minimum area must be a whole number of pixels, not '%s'\n",
                        value);
                return -1;
            }
            options->minArea = (uint32_t)v;
        } else if (!strcmp(arg, "-4")) {
            options->eightConnected = 0;
        } else if (!strcmp(arg, "-o") || !strcmp(arg, "--output")) {
            /* The output name points into argv and is not copied. */
            options->output = optionValue(argc, argv, &i);
            if (!options->output)
                return -1;
        } else if (arg[0] == '-' && arg[1]) {
            fprintf(stderr, "qxinspect: unknown option '%s' (see --help)\n", arg);
            return -1;
        } else if (options->input) {
            fprintf(stderr, "qxinspect: only one image can be inspected at a time (see --help)\n");
            return -1;
        } else {
            options->input = arg;
        }
    }
    if (!options->input)
        options->input = QX_SAMPLE_IMAGE;
    return 0;
}
