#include "datafit.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace rillog {

namespace {

double gMaxErr = 0.001;
int32_t gMaxIters = 1000;

// Points this close to x = 0 carry no weight in the fit.
constexpr double kMinX = 0.00001;
constexpr double kMinDiagonal = 0.000001;

}  // namespace

int32_t DataFit(int32_t count, const double* x, const double* y, int32_t n, double* c) {
    const size_t rows = n < 0 ? 0 : static_cast<size_t>(n) + 1;
    // Normal equations: A[i][j] = sum x^j x^i, b[i] = sum x^i y.
    std::vector<double> a(rows * rows, 0.0), b(rows, 0.0);
    for (int32_t p = 0; p < count; ++p) {
        if (!(x[p] > kMinX)) continue;
        for (size_t i = 0; i < rows; ++i) {
            const double xi = std::pow(x[p], static_cast<double>(i));
            for (size_t j = 0; j < rows; ++j) a[i * rows + j] += std::pow(x[p], static_cast<double>(j)) * xi;
            b[i] += xi * y[p];
        }
    }

    // Jacobi form of each row: c[i] = d[i] + sum over j != i of m[i][j] c[j].
    std::vector<double> d(rows), m(rows * rows, 0.0);
    for (size_t i = 0; i < rows; ++i) {
        const double diag = a[i * rows + i];
        if (std::fabs(diag) < kMinDiagonal) return dfIllConditioned;
        c[i] = 0.0;
        d[i] = b[i] / diag;
        for (size_t j = 0; j < rows; ++j) m[i * rows + j] = j == i ? 0.0 : -a[i * rows + j] / diag;
    }

    std::vector<double> old(rows);
    double previous = DBL_MAX, change = 0.0;
    for (int64_t sweeps = 0;; ++sweeps) {
        if (sweeps > gMaxIters) return dfIterations;
        old.assign(c, c + rows);
        change = 0.0;
        for (size_t i = 0; i < rows; ++i) {
            double v = d[i];
            for (size_t j = 0; j < i; ++j) v += m[i * rows + j] * c[j];
            for (size_t j = i + 1; j < rows; ++j) v += m[i * rows + j] * old[j];
            c[i] = v;
            change += std::fabs(v - old[i]);
        }
        // Points that overflow the sums (or are not numbers) never settle;
        // without this a NaN change would pass for convergence.
        if (!std::isfinite(change)) return dfDivergent;
        if (change <= gMaxErr) break;
        previous = change;
    }
    return change > previous ? dfDivergent : dfOk;
}

void DataFitSetMaxErr(double maxErr) { gMaxErr = maxErr; }
double DataFitMaxErr() { return gMaxErr; }
void DataFitSetMaxIters(int32_t maxIters) { gMaxIters = maxIters; }
int32_t DataFitMaxIters() { return gMaxIters; }

const char* DataFitErrorText(int32_t code) {
    switch (code) {
        case dfIllConditioned: return "Ill-conditioned";
        case dfOk: return "Ok";
        case dfDivergent: return "Divergent";
        case dfIterations: return "Iterations";
        default: return "Unknown";
    }
}

}  // namespace rillog
