/* The gauging records seen from C99: sizes and offsets for the C++ side
 * to compare. */
#include <qx/metro.h>

#include <stddef.h>

/* Answers the layout as the C compiler lays it out: field 0 to 13 gives a record's size, 14 to 16
   a field's offset, in the same order as the C++ test's array, and any other number gives 0. */
size_t metroLayoutFromC(int field)
{
    switch (field) {
    case 0: return sizeof(QxMeasureRect);
    case 1: return sizeof(QxMeasureArc);
    case 2: return sizeof(QxEdgeParams);
    case 3: return sizeof(QxEdge1D);
    case 4: return sizeof(QxEdgePair);
    case 5: return sizeof(QxLineFit);
    case 6: return sizeof(QxCircleFit);
    case 7: return sizeof(QxEllipseFit);
    case 8: return sizeof(QxGaugePoint);
    case 9: return sizeof(QxCaliperParams);
    case 10: return sizeof(QxFoundLine);
    case 11: return sizeof(QxFoundCircle);
    case 12: return sizeof(QxEdgeChain);
    case 13: return sizeof(QxEdgeChains);
    case 14: return offsetof(QxEdgePair, width);
    case 15: return offsetof(QxFoundLine, edgeCount);
    case 16: return offsetof(QxEdgeChains, points);
    default: return 0;
    }
}
