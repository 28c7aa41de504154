#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Small file helpers for tests that compare what a copy produced.
namespace TreeFiles {

QByteArray randomBytes(qint64 size);
// Creates the missing parent folders.
void write(const QString& path, const QByteArray& contents);
QByteArray read(const QString& path);
// A file in `folder` (created when missing) whose name is exactly these bytes, UTF-8 or not.
void writeNamedByBytes(const QString& folder, const QByteArray& name, const QByteArray& contents);
// Every file below `root`, hidden ones included, by path relative to it, with its contents;
// an empty folder shows as its path with a trailing "/".
QMap<QString, QByteArray> contents(const QString& root);
// The same with a SHA-256 checksum in place of each file's contents, for trees too big to print.
QMap<QString, QByteArray> checksums(const QString& root);

} // namespace TreeFiles
