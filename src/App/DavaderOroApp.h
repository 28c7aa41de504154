#pragma once

#include "Platform/Analytics.h"
#include "Platform/Updater.h"

#include <memory>

// The application: the start-up steps that run before the first window, and the updater
// controller, the one object it keeps for the life of the process.
class DavaderOro {
public:
    // Writes the tooltip delay, initialises analytics and starts the updater, in that order.
    DavaderOro();

    Updater* updater() const { return m_updaterController->updater(); }

    static Analytics::Configuration analyticsConfiguration();

private:
    std::unique_ptr<UpdaterController> m_updaterController;
};
