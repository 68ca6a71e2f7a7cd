// The C interface of librillog.  A handle is a pointer to a TVDs.
#include "rillog.h"

#include <exception>

#include "Tvds.h"
#include "datafit.h"

using rillog::TVDs;

namespace {

// Every entry except _Rillog1_Close passes the handle straight on, so it must point to a live
// source from one of the NewSource calls.
inline TVDs* Src(RillogHandle h) { return static_cast<TVDs*>(h); }
// A null C string arrives as an empty string.
inline std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

extern "C" {

int32_t _Rillog1_Version(int32_t level) { return TVDs::Version(level); }
const char* _Rillog1_VersionStr(void) { return TVDs::VersionStr(); }
void _Rillog1_SetLogExt(const char* ext) { TVDs::SetLogExt(Str(ext)); }
void _Rillog1_SetOptions(int32_t options) { TVDs::SetOptions(options); }
// The argument is ignored; each call adds option value 4.
void _Rillog1_AddAllLogs(int32_t) { TVDs::AddOptions(4); }

RillogHandle _Rillog1_NewSource(RillogHandle parent, const char* folder, const char* mask, const char* site,
                                const char* type) {
    return TVDs::NewSource(Src(parent), Str(folder), Str(mask), Str(site), Str(type), 0);
}

RillogHandle _Rillog1_NewLogSource(RillogHandle parent, const char* folder, const char* siteName) {
    return TVDs::NewLogSource(Src(parent), Str(folder), Str(siteName), 0);
}

// A QK source is always created without a parent.
RillogHandle _Rillog1_NewQKSource(const char* path) { return TVDs::NewQKSource(nullptr, Str(path), 0); }

const char* _Rillog1_LastError(void) { return TVDs::LastFailure().c_str(); }

// The source is closed before it is deleted; a null handle does nothing.
void _Rillog1_Close(RillogHandle h) {
    if (!h) return;
    Src(h)->Close();
    delete Src(h);
}

int32_t _Rillog1_Width(RillogHandle h) { return Src(h)->RootWidth(); }
const char* _Rillog1_SeriesName(RillogHandle h, int32_t k) { return Src(h)->RootSeriesName(k).c_str(); }
const char* _Rillog1_SeriesID(RillogHandle h, int32_t k) { return Src(h)->RootSeriesID(k).c_str(); }
// AsInt puts the kind in the low byte and the device address in the upper 16 bits.
int32_t _Rillog1_SeriesLDI(RillogHandle h, int32_t k) { return Src(h)->RootSeriesLDI(k).AsInt(); }
int32_t _Rillog1_SeriesLDT(RillogHandle h, int32_t k) { return Src(h)->RootSeriesLDT(k); }

void _Rillog1_InitExpansion(RillogHandle h, double start, int32_t interval, double* val, uint8_t* ok) {
    Src(h)->RootInitExpansion(start, interval, val, ok);
}

void _Rillog1_InitExpansion2(RillogHandle h, double start, int32_t interval) {
    // Keeps the arrays given earlier; RootInitExpansion throws unless an earlier call set both.
    Src(h)->RootInitExpansion(start, interval, nullptr, nullptr);
}

double _Rillog1_NextRow(RillogHandle h) {
    // Advances the grid by one interval, and then the new row's time is returned.
    Src(h)->RootNextRow();
    return Src(h)->RowDateTime();
}

double _Rillog1_Start(RillogHandle h, int32_t mask) { return Src(h)->Start(mask); }
double _Rillog1_End(RillogHandle h, int32_t mask) { return Src(h)->End(mask); }
int32_t _Rillog1_NumLogs(RillogHandle h) { return Src(h)->NumDataFiles(); }
int32_t _Rillog1_NumSources(RillogHandle h) { return Src(h)->NumSources(); }
// Only the low byte of the flag counts, so 0x100 means false.
int32_t _Rillog1_Cleanup(RillogHandle h, int32_t flag) { return Src(h)->Cleanup((flag & 0xff) != 0); }

int32_t _DS_DataFit(int32_t count, const double* x, const double* y, int32_t n, double* c) {
    // DataFit's exceptions are turned into an error code here so that none crosses the C boundary.
    try {
        return rillog::DataFit(count, x, y, n, c);
    } catch (const std::exception&) {
        // Only a degree too large for memory gets here; such a system has
        // no usable solution either.
        return rillog::dfIllConditioned;
    }
}

void DataFitSetMaxErr(double maxErr) { rillog::DataFitSetMaxErr(maxErr); }
double DataFitMaxErr(void) { return rillog::DataFitMaxErr(); }
void DataFitSetMaxIters(int32_t maxIters) { rillog::DataFitSetMaxIters(maxIters); }
int32_t DataFitMaxIters(void) { return rillog::DataFitMaxIters(); }
const char* DataFitError(int32_t code) { return rillog::DataFitErrorText(code); }

}  // extern "C"
