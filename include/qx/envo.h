/*
 * envo.h - the environment: last error per thread, error texts, version,
 * application path.
 *
 * Every library that reports errors clears the calling thread's last error
 * on entry to an operation that can fail and sets a negative QX_ERR_* code
 * when it fails.  Plain getters leave it alone.  The last error is strictly
 * per thread; a thread that never set one reads 0.
 */
#ifndef QX_ENVO_H
#define QX_ENVO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

QX_API int32_t qxGetLastError(void) QX_NOEXCEPT;
QX_API void qxeSetLastError(int32_t code) QX_NOEXCEPT;
/* "Failed" for -1, "Unknown error" for every other code.  Static text. */
QX_API const char *qxGetErrorDescription(int32_t code) QX_NOEXCEPT;
/* A short English sentence saying what the code means, for people: "no
 * error" for 0, a sentence for every QX_ERR_* code, "Unknown error code."
 * for any other value.  Static text, never null. */
QX_API const char *qxGetErrorMessage(int32_t code) QX_NOEXCEPT;
/* Writes 5 and 0 where the pointers are not null; returns "Version 5.0". */
QX_API const char *qxGetVersion(int32_t *major, int32_t *minor) QX_NOEXCEPT;
/* The working directory as it was at the first call, without a trailing
 * separator (the root "/" stays as it is); empty when it could not be read.
 * Owned by the library; the same pointer on every call. */
QX_API const char *qxGetAppPath(void) QX_NOEXCEPT;

/* ---- fonts and start-up -------------------------------------------------
 *
 * The font table lists the installed TrueType and OpenType font families.
 * On Linux the installed fonts come from fontconfig: each outline face is
 * named "Family Style (TrueType)" (English names; a Regular or Book face is
 * "Family (TrueType)") with the full path of its file, in place of a value
 * of the Windows font registry and its file in the fonts folder.  The
 * names are ordered by family, regular face first, so that a family's faces
 * are adjacent; the table keeps the names without "Italic" or "Bold", not
 * starting with "FZ" or "ST" and without "LiSu" or "YouYuan", with the
 * tag and surrounding spaces removed.  Five English names are listed under
 * their Chinese display names, in UTF-8: "SimSun & NSimSun" as "宋体",
 * "Microsoft YaHei" as "微软雅黑", "FangSong" as "仿宋", "SimHei" as "黑体",
 * "KaiTi" as "楷体"; lookups accept either name.
 *
 * The table is built by qxInitialize and emptied by qxFinalize; both, and
 * the custom directory, are process-wide and unlocked: call them from one
 * thread, at the start and the end of the host's use of the SDK.  The path
 * lookups read the installed fonts afresh on every call, need no
 * qxInitialize and may run on any thread.  None of these functions touches
 * the last error.
 */

/* Builds the font table unless the SDK is initialised already; answers 1. */
QX_API int32_t qxInitialize(void) QX_NOEXCEPT;
/* Empties the font table; a later qxInitialize builds it again. */
QX_API void qxFinalize(void) QX_NOEXCEPT;

QX_API int32_t qxGetFontCountInRegister(void) QX_NOEXCEPT;
/* Copies the family name at index with its terminator and answers its
 * length; 0 (nothing copied) for an index outside the table, a null buffer,
 * a bufferSize of 0 or less, or a name whose length is not below
 * bufferSize. */
QX_API int32_t qxGetFontNameInRegister(int32_t index, char *buffer, int32_t bufferSize) QX_NOEXCEPT;
/* Copies the full path of the font file of family fontName in the requested
 * style and answers the path's length plus 1.  The face is chosen among the
 * adjacent faces whose names contain fontName: the first whose Italic and
 * Bold words are exactly the ones requested (a face with neither is never
 * chosen this way), else the first of them.  Answers 0 for a null or empty
 * fontName, a family that is not installed, or a path whose length is not
 * below bufferSize (nothing copied). */
QX_API int32_t qxGetFontPathInRegister(const char *fontName, int32_t italic, int32_t bold,
                                       char *buffer, int32_t bufferSize) QX_NOEXCEPT;
/* qxGetFontPathInRegister(fontName, 0, 0, ...) for an installed family.
 * When the family is not installed, the path of "Arial"; when Arial is not
 * installed either (usual on Linux), the path of "Liberation Sans", its
 * metric-compatible stand-in.  A path that does not fit gives 0, not the
 * path of another family.  0 for a null fontName. */
QX_API int32_t qxGetFontFilePath(const char *fontName, char *buffer,
                                 int32_t bufferSize) QX_NOEXCEPT;
/* Reading a family name from a font file is not supported: answers 0. */
QX_API int32_t qxGetFontNameFromFile(const char *fontFile, char *buffer,
                                     int32_t bufferSize) QX_NOEXCEPT;

/* Stores a copy of directory (null is ignored).  No lookup uses it. */
QX_API void qxSetFontCustomDirectory(const char *directory) QX_NOEXCEPT;
/* The stored directory, "" until one is set.  Owned by the library; valid
 * until the next qxSetFontCustomDirectory. */
QX_API const char *qxGetFontCustomDirectory(void) QX_NOEXCEPT;

/* ---- end of fonts and start-up ----------------------------------------- */

QX_END_DECLS

#endif /* QX_ENVO_H */
