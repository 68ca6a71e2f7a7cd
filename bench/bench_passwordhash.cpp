// What a web login costs: the time to hash a password with libsodium's
// interactive and moderate limits, and the time of the verification the
// server runs on each login (with the limits the program stores).
//
//   bench_passwordhash [REPEATS]
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchstats.h"
#include "web/auth/passwordhash.h"

namespace {

double MillisecondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void HashWith(const char* name, unsigned long long ops, std::size_t mem, int repeats) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i)
        times.push_back(MillisecondsOf([&] {
            char out[crypto_pwhash_STRBYTES];
            if (crypto_pwhash_str(out, "farm password", 13, ops, mem) != 0) std::abort();
        }));
    std::printf("hash, %-11s (%llu passes, %4zu MiB): median %7.1f ms over %d\n", name, ops, mem >> 20,
                Median(times), repeats);
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (sodium_init() < 0) return 1;
    HashWith("interactive", crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE, repeats);
    HashWith("moderate", crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE, repeats);

    const std::string stored = webauth::HashPassword("farm password");
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i)
        times.push_back(MillisecondsOf([&] {
            if (!webauth::VerifyPassword(stored, "farm password")) std::abort();
        }));
    std::printf("login check with the stored limits:            median %7.1f ms over %d\n", Median(times), repeats);
    return 0;
}
