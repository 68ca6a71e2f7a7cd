// Reads a text file one line at a time through a fixed buffer, as the CSV
// source needs: a line holds at most kMaxLine characters and the rest of a
// longer line comes back as the next line.  Lines end in LF, CR LF or CR.
#pragma once

#include <string>
#include <string_view>

namespace rillog {

class LineReader {
public:
    static constexpr size_t kMaxLine = 3998;

    LineReader() = default;
    ~LineReader() { Close(); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The next line without its line end; false at the end of the file, on
    // a read error or when no file is open.  The view is valid until the
    // next call.
    bool ReadLine(std::string_view& line);
    // Continues reading at a byte position; false when it is past the end.
    bool SeekTo(long long position);
    long long Size() const;
    // Byte position of the next line to be read.
    long long Position() const;

private:
    bool Fill();

    int fd_ = -1;
    bool eof_ = false;
    size_t pos_ = 0, len_ = 0;
    long long bufStart_ = 0;  // file position of buf_[0]
    char buf_[1 << 16];
    char line_[kMaxLine + 2];
};

}  // namespace rillog
