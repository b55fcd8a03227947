/* The morphology header compiles as C99, and C sees the element record
 * with the same layout as C++ (checked in layout_test.cpp). */
#include <qx/morfo.h>

#include <stddef.h>

size_t morfoElementLayoutFromC(int field)
{
    switch (field) {
    case 0: return sizeof(QxElement);
    case 1: return offsetof(QxElement, anchorX);
    case 2: return offsetof(QxElement, count);
    case 3: return offsetof(QxElement, cells);
    default: return 0;
    }
}
