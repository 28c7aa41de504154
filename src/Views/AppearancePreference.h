#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The user's light or dark choice, kept in the settings under "appearancePreference" and shared
// by every window of the application.
class AppearancePreference : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY valueChanged)

public:
    explicit AppearancePreference(QObject* parent = nullptr);

    // The stored text; "light" when nothing is stored.
    QString value() const { return m_value; }
    bool isDark() const { return isDarkValue(m_value); }

    Q_INVOKABLE void store(const QString& value);

    // Only "dark" is dark; every other text, foreign ones included, is light.
    static bool isDarkValue(const QString& value) { return value == QLatin1String("dark"); }

Q_SIGNALS:
    void valueChanged();

private:
    QString m_value;
};
