#pragma once

#include "Core/Models.h"
#include "Mac/FileSystemError.h"
#include "Mac/MacFileError.h"

#include <QList>
#include <QString>

#include <optional>

// The local side of the device bridge: stateless functions that take and return paths as text.
// Every one resolves the path it is given with resolvePath first. listDirectory may run on any
// thread; the others belong on the GUI thread (the desktop ones go through DesktopServices).
namespace MacFileClient {

// The one rule for local paths: a leading "~" or "~/" becomes the home folder ("~user" stays as
// it is), then "." and ".." components, doubled and trailing slashes are removed. ".." is
// removed lexically, without following symbolic links.
QString resolvePath(const QString& path);
// `folder` with `name` appended as one more component; "/" does not double its slash.
QString appendPathComponent(const QString& folder, const QString& name);
// The folder holding `path`; "/" (and a lone relative name) is its own parent.
QString parentPath(const QString& path);

// The folder's entries in listing order, hidden ones (names beginning with ".") left out.
// An entry is described as itself, so a symbolic link is a file of the link's own size. An entry
// whose details cannot be read is a file of size 0 without a date.
// Throws MacFileError: notFound, notDirectory, or listFailed when the folder cannot be read.
QList<FileItem> listDirectory(const QString& path);

// Bytes free for the user on the volume holding `path`; none when that cannot be read.
std::optional<qint64> availableBytes(const QString& path);

// Whether the folder takes two names that differ only in case for one file, as a FAT stick or
// the Mac's usual disk does. False when that cannot be found out (the folder cannot be written).
bool ignoresCase(const QString& folder);

// Makes one folder `name` (taken as it is, not trimmed) in the folder `parent`, without making
// missing parents, and returns its path. Throws FileSystemError: the system's own error, or
// invalidFolderName for a name that is empty, contains "/" or NUL, or is "." or "..".
QString createFolder(const QString& name, const QString& parent);

// Opens the file or folder with its default application; the outcome is not reported.
void open(const QString& path);
// Asks the user for a folder, starting at `startingAt` when given. The chosen path is returned as
// the dialog gave it; none when cancelled.
std::optional<QString> chooseFolder(const std::optional<QString>& startingAt = std::nullopt);
// Shows the item selected in the file manager.
void revealInFinder(const QString& path);
// Puts the resolved path on the clipboard as plain text, in place of what was there.
void copyPath(const QString& path);

} // namespace MacFileClient
