/*
 * Translates the symbol names used by the window into Material Symbols and builds the resource
 * paths of their SVG files. A constant table holds the pairs: symbol() scans it for a name, and
 * its result goes to svgPath(), which joins weight, file name and fill into a path. svgPath() only
 * assembles text and does not look whether the resource exists.
 */
#include "IconNames.h"

#include <iterator>

namespace {

// Based on bool so that each table line reads as a word; symbol() turns it into
// IconSymbol::filled.
enum Variant : bool { outline = false, filled = true };

struct Entry {
    const char* name;
    const char* material;
    Variant variant;
};

// scripts/fetch-icons reads the Material names from these lines: keep one entry a line.
constexpr Entry table[] = {
    {"chevron.left", "chevron_left", outline},
    {"chevron.right", "chevron_right", outline},
    {"house", "home", outline},
    {"folder", "folder", outline},
    {"folder.fill", "folder", filled},
    {"folder.badge.plus", "create_new_folder", outline},
    {"arrow.clockwise", "refresh", outline},
    {"list.bullet", "format_list_bulleted", outline},
    {"square.grid.2x2", "grid_view", outline},
    {"magnifyingglass", "search", outline},
    {"xmark.circle.fill", "cancel", filled},
    {"xmark", "close", outline},
    {"square", "check_box_outline_blank", outline},
    {"minus.square.fill", "indeterminate_check_box", filled},
    {"checkmark.square.fill", "check_box", filled},
    {"checkmark.circle.fill", "check_circle", filled},
    {"circle", "radio_button_unchecked", outline},
    {"doc", "draft", outline},
    {"doc.fill", "draft", filled},
    {"doc.text", "description", outline},
    {"doc.zipper", "folder_zip", outline},
    {"photo", "image", outline},
    {"film", "theaters", outline},
    {"music.note", "music_note", outline},
    {"iphone", "mobile", outline},
    {"trash", "delete", outline},
    {"sun.max", "light_mode", outline},
    {"moon", "dark_mode", outline},
    {"info.circle", "info", outline},
    {"internaldrive", "hard_drive", outline},
    {"arrow.down.circle", "arrow_circle_down", outline},
    {"camera", "photo_camera", outline},
    {"message", "chat_bubble", outline},
    {"waveform", "graphic_eq", outline},
};

} // namespace

QStringList IconNames::names() {
    QStringList all;
    all.reserve(int(std::size(table)));
    for (const Entry& entry : table)
        all.append(QLatin1String(entry.name));
    return all;
}

// The match is exact and case-sensitive: "folder.fill" gives the material "folder" with filled
// set, while "Folder" gives nothing.
std::optional<IconSymbol> IconNames::symbol(const QString& name) {
    for (const Entry& entry : table) {
        if (name == QLatin1String(entry.name))
            return IconSymbol{QLatin1String(entry.material), entry.variant == filled};
    }
    return std::nullopt;
}

// The fill is a suffix of the file name: "folder" with filled set at weight 600 ends in
// "600/folder-fill.svg". The weight goes into the path unchecked, so the caller has to pass one
// that has embedded files.
QString IconNames::svgPath(const IconSymbol& symbol, int weight) {
    return QStringLiteral(":/pellora/icons/") + QString::number(weight) + QLatin1Char('/') + symbol.material +
           (symbol.filled ? QStringLiteral("-fill.svg") : QStringLiteral(".svg"));
}
