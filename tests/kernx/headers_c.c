/* The kernel and pixel-operation headers compile as C99. */
#include <qx/kernx.h>
#include <qx/pelo.h>

int qxTestKernxHeadersInC(void);

int qxTestKernxHeadersInC(void)
{
    QxGccDescriptor d = {1, 0, 1, 0, 0};
    __qx_box2d_ box = iqxGetBoundBoxE2(0, 0);
    return d.count + (int)box.width + (qxGetPixel(0, 0, 0) == -1);
}
