/*
 * Picks a file's icon and tint by matching the end of its name against a table of suffixes. The
 * grid and the list share one lookup and differ only in the table they pass. A name that matches
 * no row gets the plain document look.
 */
#include "Views/FileItemLooks.h"

#include "Core/PhonePath.h"

#include <QStringList>

namespace {

struct Row {
    QStringList suffixes;
    FileItemLooks::Look look;
};

Row row(std::initializer_list<const char*> suffixes, const char* symbol, const char* tint) {
    QStringList texts;
    for (const char* suffix : suffixes)
        texts.append(QString::fromLatin1(suffix));
    return {texts, {QString::fromLatin1(symbol), QString::fromLatin1(tint)}};
}

const QList<Row>& gridTable() {
    static const QList<Row> table{
        row({".jpg", ".jpeg", ".png", ".heic", ".webp"}, "photo", "folderBlue"),
        row({".mp4", ".mov"}, "film", "systemPurple"),
        row({".m4a", ".mp3"}, "music.note", "systemPink"),
        row({".zip"}, "doc.zipper", "systemOrange"),
        row({".txt"}, "doc.text", "inkSecondary"),
    };
    return table;
}

// The grid's table without its first row: images have no row of their own in the list.
const QList<Row>& listTable() {
    // Relies on the image row staying first in the grid's table. Without it "a.png" falls through
    // to "doc.fill" in the list, while the grid shows "photo".
    static const QList<Row> table = gridTable().mid(1);
    return table;
}

FileItemLooks::Look lookUp(const QList<Row>& table, const QString& fileName) {
    // Only the name is lowered, so table suffixes must be lower case: "A.ZIP" matches ".zip".
    const QString lower = fileName.toLower();
    for (const Row& candidate : table) {
        for (const QString& suffix : candidate.suffixes) {
            if (lower.endsWith(suffix))
                return candidate.look;
        }
    }
    return {QStringLiteral("doc.fill"), QStringLiteral("inkSecondary")};
}

} // namespace

FileItemLooks::Look FileItemLooks::rowLook(const QString& fileName) {
    return lookUp(listTable(), fileName);
}

FileItemLooks::Look FileItemLooks::gridLook(const QString& fileName) {
    return lookUp(gridTable(), fileName);
}

QString FileItemLooks::locationLine(const QString& path) {
    // Taking the parent first keeps the item's own name out of the line.
    return AndroidPath::segments(PhonePath::normalize(PhonePath::parentOf(path)))
        .join(QStringLiteral(" \u203A "));
}
