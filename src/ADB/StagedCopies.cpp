// Copies that never destroy what they would replace. adb writes to a hidden name (".pellora-…",
// which neither pane lists) in the destination's folder; when adb fails it removes its own
// partial file, and only a copy that adb completed is moved onto the destination, by a rename in
// the same folder: a local rename, or one `mv -f` through the phone's shell.
//
// A folder merges into a folder of the same name. Its copy is written whole into a hidden sibling
// first; on success the sibling's entries are moved into the destination level by level: an entry
// the destination lacks is renamed over whole, a file replaces its namesake by one rename, and a
// folder that both hold is merged the same way. Renames are atomic, so every file the destination
// held before is at every moment its old version or its new one, never gone or partial, and what
// the destination holds beyond the copy stays. On failure the hidden sibling is removed.
#include "ADB/ADBClient.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <filesystem>
#include <future>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QString phoneMoveConfirmation = QStringLiteral("pellora-moved");

// A fresh hidden name in the folder of `path`.
QString stagingPath(const QString& path) {
    const QString folder = path.first(path.lastIndexOf(QLatin1Char('/')) + 1);
    return folder + QStringLiteral(".pellora-") +
           QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
}

// A name or path in a message, as the panes show it.
QString quoted(const QString& text) {
    return QChar(0x201C) + ADBClient::displayText(text) + QChar(0x201D);
}

QString quotedName(const QString& path) {
    return quoted(PhonePath::lastComponent(path));
}

QString fileOntoFolderMessage(const QString& destination) {
    return ADBClient::kindClashMessage(destination, ADBClient::ItemKind::file);
}

QString folderOntoFileMessage(const QString& destination) {
    return ADBClient::kindClashMessage(destination, ADBClient::ItemKind::folder);
}

// adb names the hidden path in its messages; the user knows the destination.
ADBError naming(const ADBError& error, const QString& staged, const QString& destination) {
    if (error.kind() != ADBError::Kind::executionFailed)
        return error;
    return ADBError::executionFailed(QString(error.message()).replace(staged, destination));
}

// ---- The local side ---------------------------------------------------------------------------

fs::path localPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

[[noreturn]] void failPlacing(const QString& shownPath, const std::error_code& error) {
    throw ADBError::executionFailed(
        QStringLiteral("Could not move the copy onto %1: %2")
            .arg(quoted(shownPath), QString::fromLocal8Bit(error.message())));
}

void refuseLocalKindClash(const QString& destination, ADBClient::ItemKind kind) {
    std::error_code error;
    const fs::file_status existing = fs::status(localPath(destination), error);
    if (kind == ADBClient::ItemKind::file && fs::is_directory(existing))
        throw ADBError::executionFailed(fileOntoFolderMessage(destination));
    if (kind == ADBClient::ItemKind::folder && fs::exists(existing) && !fs::is_directory(existing))
        throw ADBError::executionFailed(folderOntoFileMessage(destination));
}

// `shownPath`: the folder as the user knows it, for messages.
void mergeLocalFolder(const fs::path& from, const fs::path& to, const QString& shownPath) {
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error)
        failPlacing(shownPath, error);
    for (const fs::path& entry : entries) {
        const fs::path target = to / entry.filename();
        const QString shownEntry = shownPath + QLatin1Char('/') + QFile::decodeName(entry.filename().c_str());
        if (fs::is_directory(fs::symlink_status(entry, error)) && fs::is_directory(target, error)) {
            mergeLocalFolder(entry, target, shownEntry);
            continue;
        }
        fs::rename(entry, target, error);
        if (error)
            failPlacing(shownEntry, error);
    }
    fs::remove(from, error); // emptied
}

void placeLocally(const QString& staged, const QString& destination) {
    const fs::path from = localPath(staged);
    const fs::path to = localPath(destination);
    std::error_code error;
    const bool isFolder = fs::is_directory(fs::symlink_status(from, error));
    const fs::file_status existing = fs::status(to, error);
    if (!isFolder && fs::is_directory(existing))
        throw ADBError::executionFailed(fileOntoFolderMessage(destination));
    if (isFolder && fs::exists(fs::symlink_status(to, error))) {
        if (!fs::is_directory(existing))
            throw ADBError::executionFailed(folderOntoFileMessage(destination));
        mergeLocalFolder(from, to, PhonePath::lastComponent(destination));
        return;
    }
    fs::rename(from, to, error);
    if (error)
        failPlacing(PhonePath::lastComponent(destination), error);
}

void removeLocally(const QString& staged) {
    std::error_code ignored;
    fs::remove_all(localPath(staged), ignored);
}

// adb skips what is neither a file nor a folder and still reports success. Returns whether the
// source is a folder.
bool refuseSpecialFile(const QString& source) {
    std::error_code error;
    const fs::file_status status = fs::status(localPath(source), error);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
        throw ADBError::executionFailed(
            QStringLiteral("Cannot copy %1: it is a pipe, socket or device, not a file or folder.")
                .arg(quotedName(source)));
    return fs::is_directory(status);
}

// One walk over a folder to be pushed, for what adb would leave out and still report as done. A
// pipe, socket or device file is skipped with a warning: refused. The phone's shared storage does
// not tell case apart, so two files whose paths differ only in case would be one file there, the
// other lost without a word: refused. Folders that differ so merge, which loses nothing by itself,
// so only files are compared. Links are adb's to send; the phone refuses them, and says so.
// Empty folders adb does not send at all: returned, by path below the folder ("" for itself).
QStringList emptyFoldersOfPush(const QString& folder) {
    const fs::path root = localPath(folder);
    const std::string& rootText = root.native();
    QStringList emptyFolders;
    std::error_code emptiness;
    if (fs::is_empty(root, emptiness))
        emptyFolders.append(QString());
    QHash<QString, QString> byFoldedPath;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string& path = it->path().native();
        const QString relative = ADBClient::decodePhoneText(QByteArrayView(path).sliced(rootText.size() + 1));
        const fs::file_status own = it->symlink_status(error);
        if (fs::exists(own) && !fs::is_regular_file(own) && !fs::is_directory(own) && !fs::is_symlink(own))
            throw ADBError::executionFailed(
                QStringLiteral("Cannot copy %1: %2 is a pipe, socket or device, not a file or folder.")
                    .arg(quotedName(folder), quoted(relative)));
        if (it->is_directory(error)) {
            // One that cannot be named in the phone's shell is left to adb, which sends it not.
            if (fs::is_directory(own) && fs::is_empty(it->path(), emptiness) &&
                !ADBClient::hasUndecodableBytes(relative))
                emptyFolders.append(relative);
            continue;
        }
        const QString folded = relative.toCaseFolded();
        const auto twin = byFoldedPath.constFind(folded);
        if (twin == byFoldedPath.cend()) {
            byFoldedPath.insert(folded, relative);
            continue;
        }
        throw ADBError::executionFailed(
            QStringLiteral("Cannot copy %1: %2 and %3 differ only in case, and the phone keeps one file for "
                           "both.")
                .arg(quotedName(folder), quoted(std::min(*twin, relative)),
                     quoted(std::max(*twin, relative))));
    }
    return emptyFolders;
}

// ---- The phone side ---------------------------------------------------------------------------

// The merge of the top of this file in the phone's shell: pellora_merge FROM TO. One mv per
// folder level rather than per file (find hands it the names in batches the system accepts);
// the function's arguments are its own, so the recursion leaves them intact.
const QString phoneMergeFunction = QStringLiteral(
    "pellora_merge() { for e in \"$1\"/* \"$1\"/.[!.]* \"$1\"/..?*; do t=\"$2/${e##*/}\"; "
    "if [ -d \"$e\" ] && [ ! -L \"$e\" ] && [ -d \"$t\" ]; then pellora_merge \"$e\" \"$t\" || return 1; fi; "
    "done; find \"$1\" -mindepth 1 -maxdepth 1 -exec sh -c 'mv -f \"$@\" \"$0\"' \"$2\" {} + && rmdir "
    "\"$1\"; "
    "}; ");

// Prints the confirmation only when the copy is in place; removes the hidden copy in every case.
QString phoneMoveCommand(const QString& staged, const QString& destination, bool isFolder) {
    // %1 the hidden copy, %2 the destination, %3 why a copy of this kind cannot go there.
    const QString placing =
        isFolder
            ? phoneMergeFunction + QStringLiteral("if [ -d %2 ]; then pellora_merge %1 %2 && ok=1; "
                                                  "elif [ -e %2 ] || [ -L %2 ]; then printf '%s\\n' %3 >&2; ")
            : QStringLiteral("if [ -d %2 ]; then printf '%s\\n' %3 >&2; ");
    const QString command =
        QStringLiteral("ok=0; ") + placing +
        QStringLiteral("elif mv -f %1 %2; then ok=1; fi; rm -rf %1; [ $ok = 1 ] && echo ") +
        phoneMoveConfirmation;
    return command.arg(ADBClient::shellQuote(staged), ADBClient::shellQuote(destination),
                       ADBClient::shellQuote(ADBClient::kindClashMessage(
                           destination, isFolder ? ADBClient::ItemKind::folder : ADBClient::ItemKind::file)));
}

void moveIntoPlaceOnPhone(const QString& serial, const QString& staged, const QString& destination,
                          bool isFolder) {
    const auto adb = ADBClient::resolveADBPath();
    if (!adb)
        throw ADBError::adbNotFound();
    // Part of the copy, which has no time-out either.
    const QString output = ADBClient::runProcess(*adb,
                                                 {QStringLiteral("-s"), serial, QStringLiteral("shell"),
                                                  phoneMoveCommand(staged, destination, isFolder)},
                                                 ADBClient::augmentedEnvironment());
    // A phone that drops off mid-command leaves adb's status at 0: only the confirmation counts.
    const QString said = ADBClient::trimWhitespaceAndNewlines(output);
    if (said == phoneMoveConfirmation)
        return;
    throw ADBError::executionFailed(
        !said.isEmpty() ? said
                        : QStringLiteral("The phone did not confirm that the copy was moved onto %1.")
                              .arg(quotedName(destination)));
}

bool existsOnPhone(const QString& serial, const QString& path) {
    const QString quoted = ADBClient::shellQuote(path);
    const QString answer = ADBClient::runShell(
        serial, {QStringLiteral("if [ -e %1 ] || [ -L %1 ]; then echo present; fi").arg(quoted)});
    return ADBClient::trimWhitespaceAndNewlines(answer) == QLatin1String("present");
}

// The phone lists a folder it does not let us read as empty, and adb then pulls it as an empty
// folder and reports the copy as done. One command for the whole tree, not one per folder.
void refuseUnreadablePhoneFolders(const QString& serial, const QString& folder) {
    const QString unreadable = ADBClient::runShell(
        serial, {QStringLiteral("find -H %1 -type d -exec sh -c 'for d; do [ -r \"$d\" ] && [ -x \"$d\" ] || "
                                "printf \"%s\\n\" \"$d\"; done' sh {} + 2>/dev/null; true")
                    .arg(ADBClient::shellQuote(folder))});
    if (unreadable.isEmpty())
        return;
    const qsizetype lineEnd = unreadable.indexOf(QLatin1Char('\n'));
    const QString first = lineEnd < 0 ? unreadable : unreadable.first(lineEnd);
    const QString parent = folder.first(folder.lastIndexOf(QLatin1Char('/')) + 1);
    const QString shown = first.startsWith(parent) ? first.sliced(parent.size()) : first;
    throw ADBError::executionFailed(
        QStringLiteral("Cannot copy %1: the phone does not allow %2 to be read.")
            .arg(quotedName(folder), quoted(shown)));
}

// Makes the empty folders of a pushed folder below `target`, where adb put the rest of it: one
// command, or a few where the paths pass what the phone takes in one.
void makeFoldersOnPhone(const QString& serial, const QString& target, const QStringList& folders) {
    constexpr qsizetype commandBytes = 64 * 1024;
    QStringList paths;
    for (const QString& folder : folders)
        paths.append(folder.isEmpty() ? target : PhonePath::join(target, folder));
    for (const QString& run : ADBClient::quotedWordRuns(paths, paths.size(), commandBytes))
        ADBClient::runShell(serial, {QStringLiteral("mkdir -p ") + run});
}

// Best effort: a phone that is gone keeps what adb had completed until then.
void removeFromPhone(const QString& serial, const QString& staged) {
    try {
        ADBClient::runADB({QStringLiteral("-s"), serial, QStringLiteral("shell"),
                           QStringLiteral("rm -rf ") + ADBClient::shellQuote(staged)});
    } catch (const ADBError&) {
    }
}

} // namespace

QString ADBClient::kindClashMessage(const QString& destination, ItemKind copied) {
    return (copied == ItemKind::file ? QStringLiteral("Cannot replace the folder %1 with a file.")
                                     : QStringLiteral("Cannot replace the file %1 with a folder."))
        .arg(quotedName(destination));
}

void ADBClient::pull(const QString& serial, const QString& remotePath, const QString& localPath,
                     qint64 expectedBytes, const ProgressCallback& onProgress, ItemKind kind) {
    requireEncodablePath(remotePath);
    requireEncodablePath(localPath);
    refuseLocalKindClash(localPath, kind);
    const QString staged = stagingPath(localPath);
    // Asked while the copy runs, so that it adds no time: only its answer must come before the copy
    // is put in place.
    std::future<void> readable;
    if (kind == ItemKind::folder)
        readable = std::async(std::launch::async,
                              [serial, remotePath] { refuseUnreadablePhoneFolders(serial, remotePath); });
    try {
        // Progress measures the copy itself, not an older file under the final name.
        runTransfer({QStringLiteral("-s"), serial, QStringLiteral("pull"), remotePath, staged}, expectedBytes,
                    staged, onProgress);
        if (readable.valid())
            readable.get();
        placeLocally(staged, localPath);
    } catch (const ADBError& error) {
        removeLocally(staged);
        throw naming(error, staged, localPath);
    } catch (...) {
        removeLocally(staged);
        throw;
    }
}

void ADBClient::push(const QString& serial, const QString& localPath, const QString& remotePath,
                     qint64 expectedBytes, const ProgressCallback& onProgress, bool mayReplace) {
    requireEncodablePath(remotePath);
    requireEncodablePath(localPath);
    const bool isFolder = refuseSpecialFile(localPath);
    const QStringList emptyFolders = isFolder ? emptyFoldersOfPush(localPath) : QStringList();
    // adb nests a folder pushed onto a folder, and spills its contents into the folder it was to go
    // into when that one is gone, so a folder goes straight to its name only while nothing is there.
    if (!mayReplace && !(isFolder && existsOnPhone(serial, remotePath))) {
        runTransfer({QStringLiteral("-s"), serial, QStringLiteral("push"), localPath, remotePath},
                    expectedBytes, std::nullopt, onProgress);
        makeFoldersOnPhone(serial, remotePath, emptyFolders);
        return;
    }
    const QString staged = stagingPath(remotePath);
    try {
        runTransfer({QStringLiteral("-s"), serial, QStringLiteral("push"), localPath, staged}, expectedBytes,
                    std::nullopt, onProgress);
        makeFoldersOnPhone(serial, staged, emptyFolders);
        moveIntoPlaceOnPhone(serial, staged, remotePath, isFolder);
    } catch (const ADBError& error) {
        removeFromPhone(serial, staged);
        throw naming(error, staged, remotePath);
    }
}
