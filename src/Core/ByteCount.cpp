/*
 * Steps a byte count up through decimal units, dividing by 1000 until the rounded figure is below
 * 1000, and prints it in the system locale with trailing zeros removed.
 */
#include "Core/ByteCount.h"

#include <QLocale>

#include <array>
#include <cmath>

QString formatByteCount(qint64 bytes) {
    const QLocale locale = QLocale::system();
    // Converting to double before taking the absolute value matters: the smallest qint64 has no
    // positive counterpart, so negating it as an integer would overflow.
    const double magnitude = std::abs(static_cast<double>(bytes));
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    if (magnitude < 1000)
        return sign + locale.toString(static_cast<qint64>(magnitude)) + QStringLiteral(" B");

    struct Unit {
        const char* name;
        int decimals;
    };
    static constexpr std::array<Unit, 6> units{
        {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    double value = magnitude / 1000;
    size_t index = 0;
    for (;;) {
        const double scale = std::pow(10.0, units[index].decimals);
        // 1073741824 bytes pass KB and MB, arrive at GB as 1.0737, and round to 1.07.
        const double rounded = std::round(value * scale) / scale;
        // 999.96 KB must read "1 MB", not "1000 KB".
        if (rounded < 1000 || index + 1 == units.size()) {
            QString number = locale.toString(rounded, 'f', units[index].decimals);
            if (units[index].decimals > 0) {
                const QString point = locale.decimalPoint();
                // Runs only for units with decimals, so the zeros of "500 KB" survive, while "4.0"
                // loses its zero and then its point.
                while (number.endsWith(QLatin1Char('0')))
                    number.chop(1);
                if (number.endsWith(point))
                    number.chop(point.size());
            }
            return sign + number + QLatin1Char(' ') + QLatin1String(units[index].name);
        }
        value /= 1000;
        ++index;
    }
}
