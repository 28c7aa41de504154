/*
 * Hands out the installed services, or else a system instance that is built on first need and then
 * kept.
 */
#include "Platform/DesktopServices.h"

#include "Platform/SystemDesktopServices.h"

namespace {
DesktopServices* installed = nullptr;
}

DesktopServices& DesktopServices::instance() {
    if (installed)
        return *installed;
    static SystemDesktopServices system;
    return system;
}

void DesktopServices::setInstance(DesktopServices* services) {
    installed = services;
}
