/* The shape model header compiles as C99 on its own. */
#include <qx/shapo.h>

int shapoHeaderIsC99(void)
{
    QxShapeMatch m = {1.0, 2.0, 3.0, 1.0, 0.5};
    QxShapeModel *model = (QxShapeModel *)0;
    return m.scale == 1.0 && model == 0;
}
