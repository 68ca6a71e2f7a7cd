// Least-squares polynomial fit: the coefficients c0 ... cn of
// y = c0 + c1 x + ... + cn x^n for a set of points, from the normal
// equations solved by Gauss-Seidel sweeps.  The error bound and the sweep
// limit are process-wide.
#pragma once

#include <cstdint>

namespace rillog {

enum TDataFitResult : int32_t {
    dfIllConditioned = -1,  // a diagonal entry of the normal equations is (nearly) zero
    dfOk = 0,
    dfDivergent = 1,        // the last sweep changed more than the one before
    dfIterations = 2,       // no convergence within the sweep limit
};

// Fits the points with x > 0.00001; c receives n + 1 coefficients.
int32_t DataFit(int32_t count, const double* x, const double* y, int32_t n, double* c);

void DataFitSetMaxErr(double maxErr);      // default 0.001
double DataFitMaxErr();
void DataFitSetMaxIters(int32_t maxIters);  // default 1000
int32_t DataFitMaxIters();
// The text of a result code; a constant string.
const char* DataFitErrorText(int32_t code);

}  // namespace rillog
