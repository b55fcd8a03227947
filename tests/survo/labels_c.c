/* The analysis header compiles as C99, and C sees the label node with the
 * same layout as C++ (checked in labels_test.cpp). */
#include <qx/survo.h>

#include <stddef.h>

size_t labelNodeLayoutFromC(int field)
{
    switch (field) {
    case 0: return sizeof(QxLabelNode);
    case 1: return offsetof(QxLabelNode, pPtArr);
    case 2: return offsetof(QxLabelNode, next);
    default: return 0;
    }
}
