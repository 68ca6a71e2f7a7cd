// What a printed PDF file holds, read with poppler's pdfinfo and pdftotext
// (package poppler-utils).
#pragma once

#include <string>

#include "shellrun.h"

// The page count, -1 when pdfinfo cannot read the file.
inline int PdfPages(const std::string& path) {
    int status = -1;
    const std::string out = RunShell("pdfinfo '" + path + "' 2>/dev/null", &status);
    const auto at = out.find("Pages:");
    if (status != 0 || at == std::string::npos) return -1;
    return std::stoi(out.substr(at + 6));
}

// "Page size: W x H pts" of the first page, as pdfinfo writes it.
inline std::string PdfPageSize(const std::string& path) {
    const std::string out = RunShell("pdfinfo '" + path + "' 2>/dev/null");
    const auto at = out.find("Page size:");
    if (at == std::string::npos) return {};
    const auto end = out.find(" pts", at);
    std::string size = out.substr(at + 10, end - at - 10);
    return size.substr(size.find_first_not_of(' '));
}

// The text of the pages (page 0 all of them), laid out as printed; pages
// are separated by form feeds.
inline std::string PdfText(const std::string& path, int page = 0) {
    std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return RunShell("pdftotext -layout" + range + " '" + path + "' - 2>/dev/null");
}
