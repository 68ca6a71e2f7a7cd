// A printout into a file (the print dialog's "Print to File", AutoPrinter's
// PDF file, faldmark-cli report --print) replaces the old file only when it
// is whole, and a failure says why.  QPrinter reports no write error: a full
// disk would leave a PDF without its end and the old file gone.  So the
// printer writes into memory, the printout is checked whole (its header and
// end marker), and the file is then written as every file of the program is
// (platform/atomicfile.h).
#pragma once

#include <QString>
#include <memory>

class QPrinter;

namespace faldmark {

class AtomicWriter;

class TPdfPrintout {
public:
    // When the printer prints into a file: opens that file's writer, which
    // fails at once (Error) for a missing or read-only folder, and points
    // the printer into memory.  A printer that prints on paper is left as
    // it is.
    explicit TPdfPrintout(QPrinter& printer);
    // Points the printer back at its file; without Finish the old file is
    // untouched.
    ~TPdfPrintout();
    TPdfPrintout(const TPdfPrintout&) = delete;
    TPdfPrintout& operator=(const TPdfPrintout&) = delete;

    // After the painter has ended: checks the printout and writes the file.
    // Throws Error "Cannot write <file>: <reason>".
    void Finish();
    // The file printed into; empty for paper.
    const QString& FileName() const { return fileName_; }

private:
    QPrinter& printer_;
    QString fileName_;
    int memory_ = -1;
    std::unique_ptr<AtomicWriter> writer_;
};

}  // namespace faldmark
