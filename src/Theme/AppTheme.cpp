/*
 * Resolves the window's named colours for a light or dark appearance. Each name is an index into
 * one table of light and dark pairs, and the property getters go through resolve with the
 * appearance held in m_dark. Changing that flag signals once, and every colour that depends on it
 * is then read again. The title bar's window colour and the system colours are built outside the
 * table.
 */
#include "Theme/AppTheme.h"

#include <array>

namespace {

struct Pair {
    QColor light;
    QColor dark;
};

QColor rgb(double r, double g, double b, double a = 1) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}
QColor grey(double level, double a) {
    return rgb(level, level, level, a);
}
Pair fixed(double r, double g, double b) {
    return {rgb(r, g, b), rgb(r, g, b)};
}

// Built once; every read copies a QColor, which allocates nothing.
const std::array<Pair, 16>& table() {
    // Rows must stand in the order of AppTheme::Name, because resolve uses the enum value as the
    // index: Name::ink is 2 and reads the third row. A new name needs a row at the same position
    // and a larger array size.
    static const std::array<Pair, 16> colours{{
        fixed(0.2, 0.48, 0.96),                                    // accent
        {rgb(0.2, 0.48, 0.96, 0.12), rgb(0.35, 0.55, 0.98, 0.22)}, // accentSoft
        {rgb(0.11, 0.11, 0.12), rgb(0.93, 0.93, 0.94)},            // ink
        {rgb(0.35, 0.36, 0.38), rgb(0.7, 0.71, 0.73)},             // inkSecondary
        {rgb(0.55, 0.56, 0.58), rgb(0.52, 0.53, 0.55)},            // inkTertiary
        {rgb(0.93, 0.94, 0.96), rgb(0.13, 0.14, 0.15)},            // sidebar
        {rgb(0.88, 0.89, 0.92), rgb(0.17, 0.17, 0.19)},            // titleBar
        {rgb(0.96, 0.96, 0.97), rgb(0.1, 0.1, 0.11)},              // canvas
        {rgb(1, 1, 1), rgb(0.16, 0.16, 0.18)},                     // surface
        {grey(0, 0.08), grey(1, 0.1)},                             // stroke
        {grey(0, 0.12), grey(1, 0.16)},                            // strokeStrong
        {grey(0, 0.22), grey(1, 0.22)},                            // paneStroke
        fixed(0.2, 0.72, 0.4),                                     // success
        fixed(0.22, 0.72, 0.45),                                   // progress
        fixed(0.86, 0.28, 0.28),                                   // danger
        fixed(0.3, 0.56, 0.95),                                    // folderBlue
    }};
    return colours;
}

} // namespace

AppTheme::AppTheme(QObject* parent)
    : QObject(parent) {}

QColor AppTheme::resolve(Name name, Appearance appearance) {
    const Pair& pair = table()[static_cast<size_t>(name)];
    return appearance == Appearance::dark ? pair.dark : pair.light;
}

QColor AppTheme::titleBarColor(Appearance appearance) {
    // The same numbers as the titleBar row of the table, so a change to one needs the other to
    // match.
    return appearance == Appearance::dark ? rgb(0.17, 0.17, 0.19) : rgb(0.88, 0.89, 0.92);
}

QColor AppTheme::titleBarWindowColor() const {
    return titleBarColor(m_dark ? Appearance::dark : Appearance::light);
}

void AppTheme::setDark(bool dark) {
    if (dark == m_dark)
        return;
    // The flag changes before the signal, since a binding that reads a colour while handling
    // darkChanged resolves it from m_dark.
    m_dark = dark;
    Q_EMIT darkChanged();
}

// The platform's system colours in their light appearance.
QColor AppTheme::systemPurple() {
    return QColor(175, 82, 222);
}
QColor AppTheme::systemPink() {
    return QColor(255, 45, 85);
}
QColor AppTheme::systemOrange() {
    return QColor(255, 149, 0);
}
