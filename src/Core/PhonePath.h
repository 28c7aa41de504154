#pragma once

#include <QString>
#include <QStringList>

// Every rule for paths on the phone, in one place. All of it is pure and callable from any thread.
namespace PhonePath {

// The top folder of the phone's shared storage, and the other name the phone gives it.
QString storageRoot();
QString storageAlias();

// Leading white space and newlines, and trailing line breaks and slashes removed (a lone "/"
// stays); empty becomes the storage root. Blanks at the end stay, as they belong to the last
// name. Applied twice it gives the same result.
QString normalize(const QString& path);
// Whether the normalized path is the storage's top folder, under either of its names.
bool isStorageRoot(const QString& path);
// The path of `name` inside `folder`.
QString join(const QString& folder, const QString& name);
// The path with one trailing "/": what every path inside the folder starts with.
QString folderPrefix(const QString& folder);
// What follows the last "/".
QString lastComponent(const QString& path);
// The path without its last component: a trailing "/" is ignored, a bare name has the empty
// parent and a component right under the root has "/".
QString parentOf(const QString& path);
// The folder the browser goes up to from `path`: the storage's top folder, under either of its
// names, and anything at most one level deep go back to the storage root.
QString browsingParent(const QString& path);

} // namespace PhonePath

namespace AndroidPath {
// Breadcrumb segments of a phone folder, the internal-storage prefixes shown as "Internal Storage".
QStringList segments(const QString& path);
} // namespace AndroidPath
