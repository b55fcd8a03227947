/* The enhancement header, and the whole SDK's, compile as C99. */
#include <qx/qx.h>

int qxTestLumoHeaderInC(void);

int qxTestLumoHeaderInC(void)
{
    return qxBlurGs(0, 10) + qxDefog(0);
}
