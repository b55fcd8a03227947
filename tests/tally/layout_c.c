/* The reading bank header compiles as C99, and C sees the same layout as
 * C++ (checked against the C++ offsets in layout_test.cpp). */
#include <qx/tally.h>

#include <stddef.h>

size_t tallyLayoutFromC(int field)
{
    switch (field) {
    case 0: return sizeof(QxReading);
    case 1: return offsetof(QxReading, nArraySize);
    case 2: return offsetof(QxReading, pElemArray);
    case 3: return offsetof(QxReading, attachRelease);
    case 4: return sizeof(QxReadingBank);
    case 5: return offsetof(QxReadingBank, pTallyArray);
    default: return 0;
    }
}
