#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Stands in for the usage-analytics client: it takes one configuration, once, and sends nothing.
namespace Analytics {

struct Configuration {
    QString appID;
    std::optional<QString> salt;
    // None: the client's own default service.
    std::optional<QUrl> baseURL;
    QString namespaceName;

    bool operator==(const Configuration&) const = default;
};

// The client's one-time initialisation: the first call's configuration stays, later calls are
// ignored.
void initialize(const Configuration& configuration);

// The configuration the client was initialised with, if it was.
std::optional<Configuration> activeConfiguration();

} // namespace Analytics
