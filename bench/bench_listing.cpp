// Reads a 10,000-entry folder index page (the fancy <pre> form a web server
// makes) and prints the time one parse takes, and how much of it is the
// HTML tokenizer alone.  Goal: under 5 ms.
#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "download/htmldir.h"
#include "download/htmltokens.h"

int main() {
    constexpr int kEntries = 10000;
    // The page starts with the header and parent-directory lines, before any entry.
    QByteArray page =
        "<html><head><title>Index of /qk/wt~t</title></head><body><h1>Index of /qk/wt~t</h1>"
        "<pre><img src=\"/icons/blank.gif\" alt=\"Icon \"> <a href=\"?C=N;O=D\">Name</a>  "
        "<a href=\"?C=M;O=A\">Last modified</a>  <a href=\"?C=S;O=A\">Size</a><hr>"
        "<img src=\"/icons/back.gif\" alt=\"[DIR]\"> <a href=\"/qk/\">Parent Directory</a>   -\n";
    // Each entry has a unique name, a date and a size from 1.0K to 900.9K, so no entry's size is
    // zero.
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray name = "7at6-2004-" + QByteArray::number(1 + i % 12) + "-" + QByteArray::number(1 + i % 28) +
                                "-" + QByteArray::number(1000 + i) + ".94w";
        page += "<img src=\"/icons/unknown.gif\" alt=\"[   ]\"> <a href=\"" + name + "\">" + name + "</a>  " +
                QByteArray::number(1 + i % 28) + "-Jul-2004 09:30  " + QByteArray::number(1 + i % 900) + "." +
                QByteArray::number(i % 10) + "K\n";
    }
    page += "<hr></pre></body></html>\n";

    faldmark::THTMLDir dir;
    double best = 1e9, total = 0;
    constexpr int kRounds = 20;
    int count = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        // The count kept is the one from the last round.
        count = dir.Parse(page);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
        total += ms;
    }
    // The tokens alone, handed to a sink that only counts them.
    struct Counter : faldmark::HtmlTokenSink {
        // These counters accumulate over all 20 rounds, which is why the output divides them by
        // kRounds.
        long tags = 0, texts = 0;
        void Tag(QByteArrayView, std::span<const Attribute>) override { ++tags; }
        void Text(QByteArrayView) override { ++texts; }
    } counter;
    double tokenBest = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        // The same counter is reused on every round without being reset.
        faldmark::TokenizeHtml(page, counter);
        tokenBest = std::min(tokenBest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // The result is checked only after timing: it must hold exactly 10,000 entries and a nonzero
    // size on the last one.
    if (count != kEntries || dir[kEntries - 1].size == 0) {
        std::printf("listing parse: wrong result, %d entries\n", count);
        return 1;
    }
    // Throughput uses the best time: megabytes of page divided by seconds.
    std::printf("listing parse: %d entries, %.1f KB page: best %.2f ms, mean %.2f ms (goal < 5 ms), %.0f MB/s\n", count,
                page.size() / 1024.0, best, total / kRounds, page.size() / 1e6 / (best / 1e3));
    std::printf("  of which HTML tokens (%ld tags, %ld texts per page): best %.2f ms\n", counter.tags / kRounds,
                counter.texts / kRounds, tokenBest);
    return 0;
}
