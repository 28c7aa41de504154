#include "App/DavaderOroApp.h"

#include <QSettings>

DavaderOro::DavaderOro() {
    // Tooltips show a quarter of a second after the pointer comes to rest; written at every launch.
    QSettings().setValue(QStringLiteral("NSInitialToolTipDelay"), 250);
    Analytics::initialize(analyticsConfiguration());
    m_updaterController = std::make_unique<UpdaterController>(true);
}

Analytics::Configuration DavaderOro::analyticsConfiguration() {
    Analytics::Configuration configuration;
    configuration.appID = QStringLiteral("E95E5727-91C5-4F8D-A76B-2DDC8A9DDECB");
    configuration.namespaceName = QStringLiteral("zuz.irozevozaz");
    return configuration;
}
