/* The filter header, and the whole SDK's, compile as C99. */
#include <qx/qx.h>

int qxTestFiltraHeaderInC(void);

int qxTestFiltraHeaderInC(void)
{
    QxfAffine m;
    return qxfRotationMatrix(30.0, 1.0, 2.0, 1.0, &m) + (qxfMedian(0, 3, 0) == 0);
}
