#include "linereader.h"

#include "util/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rillog {

bool LineReader::Open(const std::string& path) {
    Close();
    int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    fd_ = fd;
    eof_ = false;
    pos_ = len_ = 0;
    bufStart_ = 0;
    return true;
}

bool LineReader::SeekTo(long long position) {
    if (fd_ < 0 || position < 0 || position > Size()) return false;
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return false;
    eof_ = false;
    pos_ = len_ = 0;
    bufStart_ = position;
    return true;
}

long long LineReader::Size() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
    return static_cast<long long>(st.st_size);
}

long long LineReader::Position() const { return bufStart_ + static_cast<long long>(pos_); }

void LineReader::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    eof_ = false;
    pos_ = len_ = 0;
}

bool LineReader::Fill() {
    if (eof_ || fd_ < 0) return false;
    if (pos_ < len_) std::memmove(buf_, buf_ + pos_, len_ - pos_);
    bufStart_ += static_cast<long long>(pos_);
    len_ -= pos_;
    pos_ = 0;
    for (;;) {
        ssize_t n = ::read(fd_, buf_ + len_, sizeof buf_ - len_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        len_ += static_cast<size_t>(n);
        return true;
    }
}

bool LineReader::ReadLine(std::string_view& line) {
    if (fd_ < 0) return false;
    if (pos_ >= len_ && !Fill()) return false;
    size_t n = 0;
    bool any = false;
    for (;;) {
        if (pos_ >= len_) {
            if (!Fill()) break;
        }
        // Copy up to the line end or the buffer limit in one go.
        const char* p = buf_ + pos_;
        size_t avail = len_ - pos_;
        size_t room = kMaxLine - n;
        size_t take = avail < room ? avail : room;
        const void* hit = std::memchr(p, '\n', take);
        size_t before = hit ? static_cast<size_t>(static_cast<const char*>(hit) - p) : take;
        if (const void* cr = std::memchr(p, '\r', before)) hit = cr;  // CR LF or a lone CR
        if (hit && n == 0) {
            // The whole line is in the buffer: hand it out where it is.
            size_t k = static_cast<const char*>(hit) - p;
            line = std::string_view(p, k);
            pos_ += k;
            char c = buf_[pos_++];
            if (c == '\r') {
                if (pos_ >= len_) {
                    // Keep the line where it is while looking for the LF:
                    // copy it out first, since Fill() moves the buffer.
                    std::memcpy(line_, p, k);
                    line = std::string_view(line_, k);
                    Fill();
                }
                if (pos_ < len_ && buf_[pos_] == '\n') ++pos_;
            }
            return true;
        }
        if (hit) {
            size_t k = static_cast<const char*>(hit) - p;
            std::memcpy(line_ + n, p, k);
            n += k;
            pos_ += k;
            // Consume the line end: LF, CR LF or a lone CR.
            char c = buf_[pos_++];
            if (c == '\r') {
                if (pos_ >= len_) Fill();
                if (pos_ < len_ && buf_[pos_] == '\n') ++pos_;
            }
            any = true;
            break;
        }
        std::memcpy(line_ + n, p, take);
        n += take;
        pos_ += take;
        any = any || take > 0;
        if (n >= kMaxLine) break;  // the rest comes back as the next line
    }
    if (!any && n == 0) return false;
    line = std::string_view(line_, n);
    return true;
}

}  // namespace rillog
