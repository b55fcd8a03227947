/* The halftone header compiles as C99. */
#include <qx/halvo.h>

int qxTestHalvoHeaderInC(void);

int qxTestHalvoHeaderInC(void)
{
    __qx_rgb_ c = qxCmyk2Rgb(0, 0, 0, 0);
    return c.r;
}
