#include "platform/registryfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/atomicfile.h"
#include "platform/filestamp.h"
#include "platform/error.h"
#include "platform/filelock.h"
#include "platform/textfile.h"

namespace faldmark {
namespace {

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

using Stamp = FileStamp;

Stamp StampOf(const struct stat& st) { return FileStamp::Of(st); }

// What this process knows of one registry file.
struct Store {
    bool valid = false;   // doc, exists, stamp and format describe the file
    bool exists = false;
    Stamp stamp;
    int heldFd = -1;      // the file doc was read from, kept open (see the header)
    TextFormat format;
    std::shared_ptr<const RegDocument> doc;

    int batchDepth = 0;
    bool readInBatch = false;  // doc was read during the batch running now
    std::unique_ptr<FileLock> lock;              // from a batch's first change to its end
    std::shared_ptr<const RegDocument> pending;  // the batch's contents, written at its end

    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store() { Forget(); }

    void Forget() {
        if (heldFd >= 0) ::close(heldFd);
        heldFd = -1;
        valid = false;
    }
};

std::recursive_mutex& StoresMutex() {
    static std::recursive_mutex m;
    return m;
}

// Few files are used at once; those of finished tests and old paths go.
constexpr size_t kMaxStores = 8;

Store& StoreOf(const QString& key) {
    static std::map<QString, Store> stores;
    auto it = stores.find(key);
    if (it != stores.end()) return it->second;
    for (auto old = stores.begin(); old != stores.end() && stores.size() >= kMaxStores;)
        old = old->second.batchDepth == 0 ? stores.erase(old) : std::next(old);
    return stores.try_emplace(key).first->second;
}

QByteArray ReadAll(int fd, const QString& path) {
    QByteArray out;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw RegistryError(QStringLiteral("Cannot read %1: %2").arg(path, SystemError(errno)));
        if (n == 0) return out;
        out.append(buffer, n);
    }
}

void TakeEmpty(Store& s) {
    s.Forget();
    s.doc = std::make_shared<RegDocument>();
    s.format = TextFormat{};
    s.exists = false;
    s.valid = true;
}

// Brings the store up to the file on disk, parsing only when it changed.
void Refresh(Store& s, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        if (errno != ENOENT) throw RegistryError(QStringLiteral("Cannot read %1: %2").arg(path, SystemError(errno)));
        if (!s.valid || s.exists) TakeEmpty(s);
        return;
    }
    if (s.valid && s.exists && StampOf(st) == s.stamp) return;

    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return TakeEmpty(s);  // removed since the stat
        throw RegistryError(QStringLiteral("Cannot read %1: %2").arg(path, SystemError(errno)));
    }
    try {
        if (::fstat(fd, &st) != 0) throw RegistryError(QStringLiteral("Cannot read %1: %2").arg(path, SystemError(errno)));
        TextFile text;
        text.Parse(ReadAll(fd, path));
        auto doc = std::make_shared<RegDocument>();
        doc->Parse(text.lines, path);
        s.Forget();
        s.heldFd = fd;
        s.stamp = StampOf(st);
        s.format = text.format;
        s.doc = std::move(doc);
        s.exists = true;
        s.valid = true;
    } catch (...) {
        ::close(fd);
        s.Forget();
        throw;
    }
}

std::unique_ptr<FileLock> LockForWriting(Store& s, const QString& path) {
    QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            throw RegistryError(QStringLiteral("Cannot create the folder %1 for the settings").arg(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // One lock for every writer of the file, beside the file written (a
    // link's target: users keep the settings as a link into a dotfiles
    // folder).
    const QString target = WriteTarget(path);
    std::unique_ptr<FileLock> lock;
    try {
        lock = std::make_unique<FileLock>(target);
    } catch (const RegistryError&) {
        throw;
    } catch (const Error& e) {
        throw RegistryError(e.Message());
    }
    RemoveAbandonedTemps(target);
    Refresh(s, path);
    return lock;
}

// Stores doc when it differs from what the file holds; under the lock.
void Write(Store& s, const QString& path, const std::shared_ptr<const RegDocument>& doc) {
    const QString text = doc->Serialize(QStringLiteral("\n"));
    if (s.exists && text == s.doc->Serialize(QStringLiteral("\n"))) return;
    if (!s.exists && text == RegDocument().Serialize(QStringLiteral("\n"))) return;
    TextFile file;
    file.format = s.format;
    file.lines = text.split(u'\n');
    file.lines.removeLast();  // Serialize ends with a line end
    try {
        file.Save(path, 0600, false);  // always owner-only, whatever it was
    } catch (const Error& e) {
        s.Forget();
        throw RegistryError(e.Message());
    }
    // Hold the new file as if it had been read: nobody else can have
    // replaced it while the lock is held.
    s.Forget();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) return;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    s.heldFd = fd;
    s.stamp = StampOf(st);
    s.format = file.format;
    s.doc = doc;
    s.exists = true;
    s.valid = true;
}

void EndBatch(Store& s, const QString& path) {
    if (--s.batchDepth > 0) return;
    s.readInBatch = false;
    if (!s.lock) return;
    std::unique_ptr<FileLock> lock = std::move(s.lock);
    std::shared_ptr<const RegDocument> pending = std::move(s.pending);
    s.pending.reset();
    if (pending) Write(s, path, pending);
}

}  // namespace

const QString RegistryFile::kHive = QStringLiteral("HKEY_CURRENT_USER");

RegistryFile::RegistryFile(const QString& path) : path_(path), key_(QFileInfo(path).absoluteFilePath()) {}

QString RegistryFile::DefaultPath() {
    QString env = qEnvironmentVariable("FALDMARK_REGISTRY");
    if (!env.isEmpty()) return env;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/faldmark/registry.reg");
}

std::shared_ptr<const RegDocument> RegistryFile::Read() const {
    std::lock_guard guard(StoresMutex());
    Store& s = StoreOf(key_);
    if (s.pending) return s.pending;
    // An operation in a batch reads the file as it was at its first read
    // (its writes are checked under the lock all the same).
    if (s.batchDepth > 0 && s.readInBatch && s.valid) return s.doc;
    Refresh(s, path_);
    s.readInBatch = s.batchDepth > 0;
    return s.doc;
}

void RegistryFile::Modify(const std::function<void(RegDocument&)>& change) const {
    std::lock_guard guard(StoresMutex());
    Store& s = StoreOf(key_);
    if (s.batchDepth > 0) {
        if (!s.lock) {
            s.lock = LockForWriting(s, path_);
            s.pending = s.doc;
        }
        // A change that throws half-way leaves the batch as it was.
        auto next = std::make_shared<RegDocument>(*s.pending);
        change(*next);
        s.pending = std::move(next);
        return;
    }
    std::unique_ptr<FileLock> lock = LockForWriting(s, path_);
    auto next = std::make_shared<RegDocument>(*s.doc);
    change(*next);
    Write(s, path_, next);
}

RegistryBatch::RegistryBatch(const RegistryFile& file) : file_(file) {
    std::lock_guard guard(StoresMutex());
    ++StoreOf(file_.key_).batchDepth;
}

RegistryBatch::~RegistryBatch() {
    try {
        Commit();
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void RegistryBatch::Commit() {
    if (!open_) return;
    open_ = false;
    std::lock_guard guard(StoresMutex());
    EndBatch(StoreOf(file_.key_), file_.path_);
}

}  // namespace faldmark
