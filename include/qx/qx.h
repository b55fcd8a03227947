/*
 * qx.h - the whole qx SDK in one include.
 */
#ifndef QX_QX_H
#define QX_QX_H

#include "qxtypes.h"
#include "heapo.h"
#include "envo.h"
#include "tablo.h"
#include "pixo.h"
#include "veil.h"
#include "colx.h"
#include "kernx.h"
#include "pelo.h"
#include "geon.h"
#include "tally.h"
#include "survo.h"
#include "blob.h"
#include "fynd.h"
#include "porta.h"
#include "canvo.h"
#include "trax.h"
#include "lumo.h"
#include "halvo.h"

/* The overlay controls are C++ classes: a C++ host gets them here too. */
#ifdef __cplusplus
#include "gizmo.h"
#endif

#endif /* QX_QX_H */
