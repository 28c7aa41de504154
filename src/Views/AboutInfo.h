#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the About sheet shows and opens. The texts are read from the bundle's information
// dictionary at every call, never kept.
class AboutInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString siteDomain READ siteDomain CONSTANT)

public:
    // A key of the information dictionary to its value; none when the key is absent.
    using InfoLookup = std::function<std::optional<QString>(const QString& key)>;

    // Reads the application bundle's dictionary.
    explicit AboutInfo(QObject* parent = nullptr);
    explicit AboutInfo(InfoLookup info, QObject* parent = nullptr);

    // The short version; "0.1.0" when the dictionary has none (an empty one is shown as it is).
    Q_INVOKABLE QString shortVersion() const;
    // "Version 1.2 (34)", or "Version 1.2" when the build is absent or empty.
    Q_INVOKABLE QString versionLabel() const;
    // The dictionary's notice, or the application's own when it has none.
    Q_INVOKABLE QString copyright() const;

    QString siteDomain() const;
    QUrl siteUrl() const;
    // A new message to the feedback address whose subject and body name this version.
    QUrl feedbackMailUrl() const;

    // Both hand their URL to the desktop and ignore its answer.
    Q_INVOKABLE void openWebsite() const;
    Q_INVOKABLE void openFeedbackMail() const;

private:
    InfoLookup m_info;
};
