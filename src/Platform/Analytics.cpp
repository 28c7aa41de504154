/*
 * Holds one process-wide configuration in a function-local static, which initialize fills only
 * while it is still empty.
 */
#include "Platform/Analytics.h"

namespace {
std::optional<Analytics::Configuration>& active() {
    static std::optional<Analytics::Configuration> configuration;
    return configuration;
}
} // namespace

void Analytics::initialize(const Configuration& configuration) {
    if (!active())
        active() = configuration;
}

std::optional<Analytics::Configuration> Analytics::activeConfiguration() {
    return active();
}
