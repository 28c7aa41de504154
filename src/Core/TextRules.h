#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The device bridge's text rules. They sit on the ground floor because phone paths, local names
// and the views' labels follow them too, not only the parsers of adb output.
namespace ADBClient {

// Splits at every line break (LF, VT, FF, CR, CR LF, NEL, LS, PS), dropping empty lines.
QStringList splitLines(QStringView text);
// Splits at runs of Unicode White_Space characters, dropping empty words.
QStringList splitWords(QStringView text);
// Trims Unicode space separators (Zs) and tab.
QString trimWhitespace(QStringView text);
// Trims Zs, tab, U+000A..U+000D, U+0085, U+2028 and U+2029.
QString trimWhitespaceAndNewlines(QStringView text);
// The line rule, the word rule and the first trimming set as views into `text` (valid while it
// lives), for parsers of long outputs.
QList<QStringView> splitLineViews(QStringView text);
QList<QStringView> splitWordViews(QStringView text);
QStringView trimWhitespaceView(QStringView text);
// Lines of a listing of names (ls, find, stat), as views: the phone's tools end a line with LF
// (CR LF through a terminal), while every other line-break character may stand inside a name.
// Empty lines are dropped.
QList<QStringView> splitNameLineViews(QStringView text);
// The characters of the line rule, and of the second trimming set.
bool isLineBreak(QChar c);
bool isWhitespaceOrNewline(QChar c);
// A whole word of optional sign and ASCII digits, within the signed 64-bit range.
std::optional<qint64> parseDecimal(QStringView word);
// Decodes UTF-8 as a whole: invalid input decodes to the empty text.
QString decodeUtf8(const QByteArray& bytes);
// Decodes the phone's output, in which a name is whatever bytes its file system holds: each byte
// that is not part of valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF, which no decoded
// text can hold, so that every other name stays readable and a path knows it cannot be handed
// back to adb.
QString decodePhoneText(QByteArrayView bytes);
bool hasUndecodableBytes(QStringView text);
// The text with each undecodable byte shown as U+FFFD, for the user's eyes.
QString displayText(const QString& text);
// What the user is told of a path holding an undecodable name, naming that name.
QString undecodableNameMessage(const QString& path);
// A name that stays one component inside its folder: not empty, not "." or "..", and without "/"
// or NUL (a NUL cuts it short on its way to the system, so it would name another file).
bool isPlainName(QStringView name);

} // namespace ADBClient
