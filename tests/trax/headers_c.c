/* The cut tool header compiles as C99, and the umbrella header with it. */
#include <qx/qx.h>

int qxTestTraxHeaderInC(void);

int qxTestTraxHeaderInC(void)
{
    QxPathItem item = {1.0, 2.0, {0, 0, 0, 0}};
    QxCutSquare sq;
    sq.type = QCT_SQUARE;
    sq.alignType = QCT_ALIGN_OFFSET_X | QCT_ALIGN_ROTATE;
    return (int)item.y + sq.type + sq.alignType + (qxCreateCut(99) == 0);
}
