#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The symbol names the window draws (the platform's symbol-set names the views and the storage
// shortcuts use) and the Material Symbol that stands for each.
struct IconSymbol {
    QString material; // the Material Symbols file name, without extension
    bool filled = false;

    bool operator==(const IconSymbol&) const = default;
};

namespace IconNames {

// Every name of the table, in table order.
QStringList names();

// None for a name the table does not know.
std::optional<IconSymbol> symbol(const QString& name);

// The embedded SVG of the symbol at a stroke weight of 400, 500, 600 or 700.
QString svgPath(const IconSymbol& symbol, int weight);

} // namespace IconNames
