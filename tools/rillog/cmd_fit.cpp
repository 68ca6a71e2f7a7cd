// rillog fit DEGREE [--max-err E] [--max-iters N]: fits a polynomial of the
// given degree to the points "x y" read one a line from standard input
// (blank lines and lines starting with "#" are passed over) and prints
//
//   c0,<value>
//   ...
//   c<DEGREE>,<value>
//   result,<code>,<text>
//
// The exit status is 0 when the fit converged ("Ok"), 1 otherwise.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "util/textutil.h"

using namespace rillog;

namespace {

// A higher degree makes the powers of x useless in double precision long
// before this, and the normal equations grow with its square.
constexpr long long kMaxDegree = 30;

bool ReadPoint(std::string_view line, double& x, double& y) {
    line = Trim(line);
    size_t gap = 0;
    while (gap < line.size() && static_cast<unsigned char>(line[gap]) > 32 && line[gap] != ',') ++gap;
    if (gap == 0 || gap >= line.size()) return false;
    std::string_view rest = Trim(line.substr(gap));
    if (!rest.empty() && rest.front() == ',') rest = Trim(rest.substr(1));
    return ParseNumber(line.substr(0, gap), x) && ParseNumber(rest, y);
}

}  // namespace

int CmdFit(int argc, char** argv) {
    long long degree = -1;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--max-err" || a == "--max-iters") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rillog: %s needs a value\n", a.c_str());
                return 2;
            }
            std::string v = argv[++i];
            double err;
            long long iters;
            if (a == "--max-err" && ParseNumber(v, err) && err >= 0) {
                DataFitSetMaxErr(err);
            } else if (a == "--max-iters" && ParseInt(v, iters) && iters >= 0 && iters <= INT32_MAX) {
                DataFitSetMaxIters(static_cast<int32_t>(iters));
            } else {
                std::fprintf(stderr, "rillog: %s: not a usable value: %s\n", a.c_str(), v.c_str());
                return 2;
            }
        } else if (degree < 0 && ParseInt(a, degree) && degree >= 0 && degree <= kMaxDegree) {
        } else {
            std::fprintf(stderr, "rillog: fit needs one DEGREE from 0 to %lld (not \"%s\")\n", kMaxDegree, a.c_str());
            return 2;
        }
    }
    if (degree < 0) {
        std::fprintf(stderr, "rillog: fit needs a DEGREE from 0 to %lld\n", kMaxDegree);
        return 2;
    }

    std::vector<double> xs, ys;
    std::string line;
    long lineNo = 0, leftOut = 0;
    int ch;
    bool more = true;
    while (more) {
        line.clear();
        while ((ch = std::getchar()) != EOF && ch != '\n') line.push_back(static_cast<char>(ch));
        more = ch != EOF;
        ++lineNo;
        std::string_view text = Trim(line);
        if (text.empty() || text.front() == '#') continue;
        double x, y;
        if (!ReadPoint(text, x, y)) {
            std::fprintf(stderr, "rillog: line %ld: not a point \"x y\": %s\n", lineNo, line.c_str());
            return 2;
        }
        if (!(x > 0.00001)) ++leftOut;
        xs.push_back(x);
        ys.push_back(y);
    }
    if (leftOut > 0) std::fprintf(stderr, "rillog: %ld point(s) with x <= 0.00001 take no part in the fit\n", leftOut);

    std::vector<double> c(static_cast<size_t>(degree) + 1, 0.0);
    int32_t code = _DS_DataFit(static_cast<int32_t>(xs.size()), xs.data(), ys.data(), static_cast<int32_t>(degree),
                               c.data());
    for (size_t i = 0; i < c.size(); ++i) std::printf("c%zu,%s\n", i, FormatGeneral(c[i]).c_str());
    std::printf("result,%d,%s\n", code, DataFitError(code));
    return code == DATAFIT_OK ? 0 : 1;
}
