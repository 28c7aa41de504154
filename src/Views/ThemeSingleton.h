#pragma once

#include "Theme/AppTheme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Makes the theme, which knows nothing of QML, the views' AppTheme singleton.
struct ThemeSingleton {
    Q_GADGET
    QML_FOREIGN(AppTheme)
    QML_NAMED_ELEMENT(AppTheme)
    QML_SINGLETON
};
