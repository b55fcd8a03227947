/* The matching header compiles as C99 within the whole SDK's header, and C
 * sees the match record with the same layout as C++ (checked in
 * score_test.cpp). */
#include <qx/qx.h>

#include <stddef.h>

size_t matchResultLayoutFromC(int field)
{
    switch (field) {
    case 0: return sizeof(QxMatchResult);
    case 1: return offsetof(QxMatchResult, x);
    case 2: return offsetof(QxMatchResult, y);
    case 3: return offsetof(QxMatchResult, score);
    default: return 0;
    }
}
