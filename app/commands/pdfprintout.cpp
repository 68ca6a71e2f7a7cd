#include "commands/pdfprintout.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QPrinter>
#include <cerrno>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/error.h"

namespace faldmark {

namespace {

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The whole of what fd holds.
QByteArray ReadAll(int fd) {
    QByteArray out;
    if (::lseek(fd, 0, SEEK_SET) != 0) return out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return out;
        out.append(buffer, n);
    }
}

// A PDF file begins with its version and ends with "%%EOF" (and a line end).
bool IsWholePdf(const QByteArray& bytes) {
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

}  // namespace

TPdfPrintout::TPdfPrintout(QPrinter& printer) : printer_(printer), fileName_(printer.outputFileName()) {
    if (fileName_.isEmpty()) return;
    writer_ = std::make_unique<AtomicWriter>(fileName_, WriteRule::UserFile());
    memory_ = ::memfd_create("faldmark-printout", MFD_CLOEXEC);
    if (memory_ < 0)
        throw Error(QStringLiteral("Cannot write %1: no memory for the printout: %2").arg(fileName_, SystemError(errno)));
    // The printer opens the file by its name, and so the memory.
    printer_.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(memory_));
}

TPdfPrintout::~TPdfPrintout() {
    if (fileName_.isEmpty()) return;
    printer_.setOutputFileName(fileName_);
    if (memory_ >= 0) ::close(memory_);
}

void TPdfPrintout::Finish() {
    if (fileName_.isEmpty() || !writer_) return;
    const QByteArray pdf = ReadAll(memory_);
    if (!IsWholePdf(pdf)) {
        // The printer's own write failed, and it tells no one: the same
        // write again gives the system's reason.
        const int err = ::pwrite(memory_, "\n", 1, pdf.size()) < 0 ? errno : 0;
        if (err) throw Error(WriteFailure(fileName_, err));
        throw Error(QStringLiteral("Cannot write %1: the printer did not finish the printout (%2 bytes without the "
                                   "PDF end marker); the old file is kept")
                        .arg(fileName_)
                        .arg(pdf.size()));
    }
    writer_->Write(pdf);
    writer_->Commit();
    writer_.reset();
}

}  // namespace faldmark
