/* The drawing header compiles as C99. */
#include <qx/canvo.h>

int qxTestCanvoHeaderInC(void);

int qxTestCanvoHeaderInC(void)
{
    QxWindow w;
    __g_pen_ pen = {2, {255, 0, 255, 255}, QXG_PEN_DASH | QXG_PEN_ALTERNATE};
    __g_brush_ brush = {QXG_BRUSH_SOLID, 0, {1, 2, 3, 255}};
    LINE_TYPE lt = LINE_TYPE_DOT;
    qxwInitWindow(&w, 10, 20);
    /* Summing every value and the null test keeps each declaration used, so the record types, enum
       constant and calls must all compile and link from C. */
    return w.height + pen.width + brush.style + (int)lt +
           (qxgCreateContext(0, 1, 1, (QX_CONTEXT_TYPE)7, 0) == 0);
}
