/*
 * Loads the stored appearance text once at construction, then writes each new choice through to
 * the settings.
 */
#include "Views/AppearancePreference.h"

#include <QSettings>

namespace {
const QString settingKey = QStringLiteral("appearancePreference");
}

AppearancePreference::AppearancePreference(QObject* parent)
    : QObject(parent)
    , m_value(QSettings().value(settingKey, QStringLiteral("light")).toString()) {}

void AppearancePreference::store(const QString& value) {
    QSettings().setValue(settingKey, value);
    // An unchanged value is still written above, but signals nothing.
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}
