/*
 * qx.h - the whole qx SDK in one include.
 */
#ifndef QX_QX_H
#define QX_QX_H

#include "blob.h"
#include "canvo.h"
#include "colx.h"
#include "envo.h"
#include "filtra.h"
#include "fynd.h"
#include "geon.h"
#include "halvo.h"
#include "heapo.h"
#include "kernx.h"
#include "lumo.h"
#include "metro.h"
#include "morfo.h"
#include "pelo.h"
#include "pixo.h"
#include "porta.h"
#include "qxtypes.h"
#include "shapo.h"
#include "survo.h"
#include "tablo.h"
#include "tally.h"
#include "trax.h"
#include "veil.h"

/* The overlay controls are C++ classes: a C++ host gets them here too. */
#ifdef __cplusplus
#include "gizmo.h"
#endif

#endif /* QX_QX_H */
