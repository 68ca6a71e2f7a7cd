// FILE streams over memory for tests of binary readers and text listings.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Output written to a FILE, as text.
class CaptureFile {
public:
    CaptureFile() : f_(open_memstream(&buf_, &size_)) {}
    ~CaptureFile() {
        if (f_) std::fclose(f_);
        std::free(buf_);
    }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;
    FILE* get() { return f_; }
    std::string str() {
        std::fflush(f_);
        return std::string(buf_, size_);
    }

private:
    char* buf_ = nullptr;
    size_t size_ = 0;
    FILE* f_;
};

// A read-only FILE over bytes (the bytes are copied).
class BytesFile {
public:
    explicit BytesFile(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {
        f_ = bytes_.empty() ? std::fopen("/dev/null", "rb") : fmemopen(bytes_.data(), bytes_.size(), "rb");
    }
    ~BytesFile() {
        if (f_) std::fclose(f_);
    }
    BytesFile(const BytesFile&) = delete;
    BytesFile& operator=(const BytesFile&) = delete;
    FILE* get() { return f_; }

private:
    std::vector<unsigned char> bytes_;
    FILE* f_ = nullptr;
};

// Everything written to a temporary FILE, as bytes.
template <typename WriteFn>
std::vector<unsigned char> WrittenBytes(WriteFn write) {
    FILE* f = std::tmpfile();
    write(f);
    std::fflush(f);
    long n = std::ftell(f);
    std::rewind(f);
    std::vector<unsigned char> bytes(static_cast<size_t>(n));
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    bytes.resize(got);
    std::fclose(f);
    return bytes;
}
