#pragma once

#include "ADB/ADBError.h"
#include "Core/Models.h"
#include "Core/PhonePath.h"
#include "Core/TextRules.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// The phone side of the device bridge: stateless, blocking functions. Every call works out the
// adb path and the child's environment afresh, so installing or removing an adb takes effect at
// the next call. Parsers are pure and separate from the functions that run processes.
namespace ADBClient {

// ---- What reaches the phone's shell -----------------------------------------------------------

// Throws executionFailed naming the first undecodable name in the path: adb would be handed
// another name than the phone's.
void requireEncodablePath(const QString& phonePath);
// The one rule for phone paths (see PhonePath::normalize).
inline QString normalizePath(const QString& path) {
    return PhonePath::normalize(path);
}
// One word for the phone's shell: single quotes, each inner quote written as '\''.
QString shellQuote(const QString& text);
// The texts as quoted words, joined by blanks into as few runs as keep each within `maxWords`
// words and `maxBytes` bytes of UTF-8: the phone's shell takes its command as one argument, which
// Linux caps at 128 KiB, and drops a longer one whole.
QStringList quotedWordRuns(const QStringList& texts, qsizetype maxWords, qsizetype maxBytes);

// ---- Locating adb and running it --------------------------------------------------------------

// The adb among the application's own resources, or none.
std::optional<QString> bundledADBPath();
// The adb to run: the application's own, then the well-known install places, then the first in an
// absolute folder on PATH.
std::optional<QString> resolveADBPath();
// The whole environment of a child: ours, with the adb folders put before PATH.
QProcessEnvironment augmentedEnvironment();

// Runs a child to its end with both streams drained; returns standard output untrimmed.
// Throws executionFailed when it cannot start, ends non-zero or outlives `timeout`.
QString runProcess(const QString& executable, const QStringList& arguments,
                   const QProcessEnvironment& environment,
                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
// The message of a child that failed without a word on standard error.
QString exitStatusMessage(bool killedBySignal, int status);
// Runs one adb query with the query time-out. Throws adbNotFound or executionFailed.
QString runADB(const QStringList& arguments);
// Runs a command in the phone's shell ("-s serial shell" and the command's words, which adb joins
// with blanks) and returns its standard output whole, as the command printed it. An answer that
// stops before the command has ended throws executionFailed, which isCutAnswer recognises.
QString runShell(const QString& serial, const QStringList& command);
bool isCutAnswer(const ADBError& error);

// A query adb that has not ended by then is killed: a hung adb must not hold the device poll.
std::chrono::milliseconds queryTimeout();
void setQueryTimeout(std::chrono::milliseconds timeout); // tests shorten it

// ---- Device queries ---------------------------------------------------------------------------

AndroidDevice fetchPrimaryDevice();
QStringList listDeviceSerials();
QStringList parseDeviceSerials(const QString& devicesOutput);
// (used, total) in bytes.
std::pair<qint64, qint64> fetchStorageBytes(const QString& serial);
std::pair<qint64, qint64> parseDF(const QString& output);

// ---- Phone folder listing ---------------------------------------------------------------------

// One line of `ls -la`.
struct LSEntry {
    bool isDirectory = false;
    std::optional<qint64> size;  // none for folders and for lines without a date
    std::optional<QString> date; // "2024-01-05"
    std::optional<QString> time; // "13:45"
    QString name;                // as printed; a link's without " -> target"

    bool operator==(const LSEntry&) const = default;
};

// Hidden entries left out, in listing order. Throws adbNotFound or executionFailed.
QList<FileItem> listDirectory(const QString& serial, const QString& path);
// `parentPath` is the normalized folder; unreadable lines are skipped.
QList<FileItem> parseLSLA(const QString& output, const QString& parentPath);
// One line as printed, without its line break.
std::optional<LSEntry> parseLSLALine(const QString& line);
// Stable: folders first, then names by the user's locale, case-insensitively.
void sortInListingOrder(QList<FileItem>& items);

// ---- Copies -----------------------------------------------------------------------------------

// (fraction, transferredBytes, totalBytes); called from background threads. Fractions only rise,
// each by more than 0.001, and never exceed 0.99: the end is known only by the copy returning.
using ProgressCallback = std::function<void(double, qint64, qint64)>;

enum class ItemKind { file, folder };

// Copy one file or folder onto exactly the path given, a folder merging into a folder of the same
// name there, and block until it is in place. adb writes to a hidden name beside that path, and
// only a copy that adb completed is moved onto it, so a failed copy keeps what was there (see
// StagedCopies.cpp). Throw adbNotFound or executionFailed (the message: standard error, else
// adb's "adb: error:" lines, else the exit status or signal; or why the copy could not be put in
// place). A pull checks `kind` against what the local path holds before it starts.
void pull(const QString& serial, const QString& remotePath, const QString& localPath, qint64 expectedBytes,
          const ProgressCallback& onProgress = {}, ItemKind kind = ItemKind::file);
// Why a copy of `copied` cannot land on `destination`, where an item of the other kind is.
QString kindClashMessage(const QString& destination, ItemKind copied);
// `mayReplace` false: the phone folder's listing had nothing of that name, so a file goes
// straight to its final name and costs no further adb command; a failure then loses nothing,
// as adb removes only its own partial file. A folder asks the phone first, in one command.
void push(const QString& serial, const QString& localPath, const QString& remotePath, qint64 expectedBytes,
          const ProgressCallback& onProgress = {}, bool mayReplace = true);
// adb runs on a pseudo-terminal: it prints progress only to a terminal. No time-out.
void runTransfer(const QStringList& arguments, qint64 expectedBytes,
                 const std::optional<QString>& localPathForSizePolling, const ProgressCallback& onProgress);
// Logical bytes: a file's size, or the sum over a folder's visible regular files.
qint64 allocatedByteCount(const QString& localPath);
// What to hand adb as the destination of an item whose own path is `destinationPath`: for a folder
// the folder that is to contain it, with a trailing "/", because adb nests a folder copied onto a
// folder of the same name; for a file the path itself.
QString adbDestination(const QString& destinationPath, bool isDirectory);
// The newest "[ 45%]", else the newest "45%", within 0..100.
std::optional<double> parseProgressPercent(const QString& text);

// ---- Device-wide search -----------------------------------------------------------------------

struct SearchMetadata {
    bool isDirectory = false;
    std::optional<qint64> sizeBytes;
    std::optional<QDateTime> modifiedAt;

    bool operator==(const SearchMetadata&) const = default;
};

// Files and folders below `root` whose names contain the query, in listing order; `limit` caps the
// lines taken from find. A query under 2 characters after cleaning runs nothing.
QList<FileItem> search(const QString& serial, const QString& root, const QString& query, int limit);
// Without quotes, wildcards, brackets, shell operators and control characters, so that it can
// stand between single quotes as a plain pattern.
QString sanitizeSearchQuery(const QString& query);
// The found paths below `root` (normalized), in find's order: without the root itself, repeats,
// hidden names and lines that are not a plain path below the root.
QStringList parseFindOutput(const QString& output, const QString& root);
// stat in batches of at most 40 paths and a bounded command length; a batch that fails leaves its
// paths out. Throws only when the phone stopped answering.
QHash<QString, SearchMetadata> fetchSearchMetadata(const QString& serial, const QStringList& paths);
// Lines "name|type|size|seconds"; the name may hold "|".
QHash<QString, SearchMetadata> parseSearchMetadata(const QString& statOutput);

} // namespace ADBClient
