/*
 * Writes test files and reads whole folder trees back as sorted maps, so that a source and its
 * copy can be compared with one equality check. contents() walks a tree and reads each file
 * through read(); checksums() starts from that same map and replaces the values. File contents are
 * held in memory whole.
 */
#include "support/TreeFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

QByteArray TreeFiles::randomBytes(qint64 size) {
    // Rounded up to whole 32-bit words for fillRange(), then cut back: size 5 gives 8 bytes, two
    // words are filled, and 5 bytes remain.
    QByteArray bytes((size + 3) / 4 * 4, Qt::Uninitialized);
    // Seeded by the size, so equal sizes give equal bytes on each run.
    QRandomGenerator generator{static_cast<quint32>(size)};
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    bytes.truncate(size);
    return bytes;
}

void TreeFiles::write(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
}

void TreeFiles::writeNamedByBytes(const QString& folder, const QByteArray& name, const QByteArray& contents) {
    QDir().mkpath(folder);
    // QFile would take the name through UTF-8 and lose the bytes that are not.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot create %s", path.constData());
    if (::write(fd, contents.constData(), size_t(contents.size())) != contents.size())
        qFatal("cannot write %s", path.constData());
    ::close(fd);
}

QByteArray TreeFiles::read(const QString& path) {
    // A file that cannot be opened reads the same as an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> TreeFiles::contents(const QString& root) {
    QMap<QString, QByteArray> files;
    const QDir base(root);
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString relative = base.relativeFilePath(entry.filePath());
        // A folder with entries is implied by their paths, so it gets no key of its own.
        if (entry.isDir()) {
            if (QDir(entry.filePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                files.insert(relative + QLatin1Char('/'), {});
        } else {
            files.insert(relative, read(entry.filePath()));
        }
    }
    return files;
}

QMap<QString, QByteArray> TreeFiles::checksums(const QString& root) {
    QMap<QString, QByteArray> sums = contents(root);
    // Keys ending in "/" are empty folders and keep their empty value.
    for (auto it = sums.begin(); it != sums.end(); ++it)
        if (!it.key().endsWith(QLatin1Char('/')))
            *it = QCryptographicHash::hash(*it, QCryptographicHash::Sha256).toHex();
    return sums;
}
