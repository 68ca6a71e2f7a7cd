/* librillog: the data-source library's C interface.
 *
 * A handle is a pointer to a root data source; 0 means none.  Dates and times
 * are TDateTime values: days since 1899-12-30, the fraction the time of day.
 * Strings returned by the library belong to it and stay valid until the source
 * is closed.  Booleans and bytes travel in 32-bit integers.
 *
 * The one failure that leaves the library is a C++ std::runtime_error with the
 * text "InitExpansion: val or ok null"; every other failure gives 0, and
 * _Rillog1_LastError says why a source was refused.
 */
#ifndef RILLOG_H
#define RILLOG_H

#include <stdint.h>

#define RILLOG_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef void* RillogHandle;

/* Row flags written into the caller's ok[] array by _Rillog1_NextRow. */
#define RILLOG_NO_VALUE 0x00
#define RILLOG_VALUE 0x01
#define RILLOG_FAULT 0x03    /* the value equals the controller's fault marker */
#define RILLOG_UNWANTED 0x80 /* set by the caller; never touched by the library */

/* Series kinds (LDT, the low byte of an LDI). */
#define RILLOG_LDT_NONE 0x00
#define RILLOG_LDT_OUTPUT 0x10
#define RILLOG_LDT_ONOFF 0x11
#define RILLOG_LDT_SENSOR 0x20
#define RILLOG_LDT_TRIP 0x21
#define RILLOG_LDT_MESSAGE 0x30

/* Source kinds for the mask of _Rillog1_Start/_Rillog1_End (-1 selects all). */
#define RILLOG_KIND_GROUP 1
#define RILLOG_KIND_LOG 2
#define RILLOG_KIND_CSV 4

RILLOG_API int32_t _Rillog1_Version(int32_t level);
RILLOG_API const char* _Rillog1_VersionStr(void);
RILLOG_API void _Rillog1_SetLogExt(const char* ext);
RILLOG_API void _Rillog1_SetOptions(int32_t options);
RILLOG_API void _Rillog1_AddAllLogs(int32_t ignored);

RILLOG_API RillogHandle _Rillog1_NewSource(RillogHandle parent, const char* folder, const char* mask,
                                           const char* site, const char* type);
RILLOG_API RillogHandle _Rillog1_NewLogSource(RillogHandle parent, const char* folder, const char* siteName);
/* A whole site as one tree: path is a site folder, or a bare site name looked
 * up under the main log folder of the settings file.  0 when site.ini is
 * missing, a data-source line is malformed or no line gives a source. */
RILLOG_API RillogHandle _Rillog1_NewQKSource(const char* path);
/* Why the last _Rillog1_NewSource, _Rillog1_NewLogSource or
 * _Rillog1_NewQKSource of the calling thread returned 0 (the site file is
 * missing, damaged or of another format; no log file is usable and why the
 * first is not; a data-source line does not have four fields; too many
 * series); "" after one that succeeded.  Valid until the next of those calls. */
RILLOG_API const char* _Rillog1_LastError(void);
RILLOG_API void _Rillog1_Close(RillogHandle h);

RILLOG_API int32_t _Rillog1_Width(RillogHandle h);
RILLOG_API const char* _Rillog1_SeriesName(RillogHandle h, int32_t index);
RILLOG_API const char* _Rillog1_SeriesID(RillogHandle h, int32_t index);
RILLOG_API int32_t _Rillog1_SeriesLDI(RillogHandle h, int32_t index);
RILLOG_API int32_t _Rillog1_SeriesLDT(RillogHandle h, int32_t index);

RILLOG_API void _Rillog1_InitExpansion(RillogHandle h, double start, int32_t interval, double* val, uint8_t* ok);
RILLOG_API void _Rillog1_InitExpansion2(RillogHandle h, double start, int32_t interval);
RILLOG_API double _Rillog1_NextRow(RillogHandle h);

RILLOG_API double _Rillog1_Start(RillogHandle h, int32_t kindMask);
RILLOG_API double _Rillog1_End(RillogHandle h, int32_t kindMask);
RILLOG_API int32_t _Rillog1_NumLogs(RillogHandle h);
RILLOG_API int32_t _Rillog1_NumSources(RillogHandle h);
RILLOG_API int32_t _Rillog1_Cleanup(RillogHandle h, int32_t flag);

/* Least-squares polynomial fit y = c[0] + c[1] x + ... + c[n] x^n over the
 * points with x > 0.00001; c receives n + 1 coefficients.  Returns one of
 * the DATAFIT_ codes; DataFitError gives its text (a constant string). */
#define DATAFIT_ILL_CONDITIONED (-1)
#define DATAFIT_OK 0
#define DATAFIT_DIVERGENT 1
#define DATAFIT_ITERATIONS 2

RILLOG_API int32_t _DS_DataFit(int32_t count, const double* x, const double* y, int32_t n, double* c);
RILLOG_API void DataFitSetMaxErr(double maxErr);     /* default 0.001 */
RILLOG_API double DataFitMaxErr(void);
RILLOG_API void DataFitSetMaxIters(int32_t maxIters); /* maximum sweeps, default 1000 */
RILLOG_API int32_t DataFitMaxIters(void);
RILLOG_API const char* DataFitError(int32_t code);

#ifdef __cplusplus
}
#endif

#endif /* RILLOG_H */
