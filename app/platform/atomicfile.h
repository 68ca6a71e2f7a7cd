// Files are replaced whole: written to a temporary file beside the old one,
// flushed, and renamed over it, so a reader or a crash sees the old file or
// the new one, never a part.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace faldmark {

// An existing file keeps its permission bits unless keepMode is false; a new
// one gets mode.  Throws Error naming the file and the system's reason.
void WriteFileAtomically(const QString& path, QByteArrayView data, int mode = 0644, bool keepMode = true);

// Copies source over dest the same way: dest is the old file or a whole
// copy.  Throws Error naming the file that cannot be read or written.
void CopyFileAtomically(const QString& source, const QString& dest);

// Prefix of the temporary files WriteFileAtomically leaves behind when the
// writer is killed: path + ".tmp-".
QString AtomicTempPrefix(const QString& path);

// Removes those files.  Only for a writer holding the lock every writer of
// path takes: then any found is stale.
void RemoveAbandonedTemps(const QString& path);

}  // namespace faldmark
