#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

// What one check found out.
struct UpdateCheckOutcome {
    enum class Kind {
        updateAvailable,
        upToDate,
        unreachable, // the feed could not be read
        invalidFeed, // the feed was read but names no version
        noFeed       // this build has no feed address
    };
    Kind kind = Kind::noFeed;
    QString latestVersion; // the feed's version, when it named one
    QString detail;        // why the feed could not be read

    bool operator==(const UpdateCheckOutcome&) const = default;
};

// Stands in for the software-update framework's updater. It checks only when the user asks: it
// reads the update feed, a JSON object whose "version" names the newest release, compares that
// with the running version and tells the user the outcome. It never downloads or installs
// anything.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // Shows the outcome of a check to the user.
    using Presenter =
        std::function<void(const UpdateCheckOutcome& outcome, const QString& title, const QString& text)>;

    // An empty `feed` is a build without an update feed.
    Updater(QUrl feed, QString currentVersion, QObject* parent = nullptr);
    ~Updater() override;

    // False until the updater is started and while a check runs.
    bool canCheckForUpdates() const { return m_started && !m_checking; }
    void start();

    // The user-initiated check; the outcome goes to the presenter, a message box unless replaced.
    Q_INVOKABLE void checkForUpdates();
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }

    // The title and text the user is shown for an outcome.
    static std::pair<QString, QString> message(const UpdateCheckOutcome& outcome,
                                               const QString& currentVersion);
    // The outcome for a feed's contents.
    static UpdateCheckOutcome outcomeForFeed(const QByteArray& feed, const QString& currentVersion);

Q_SIGNALS:
    void canCheckForUpdatesChanged();

private:
    void finish(const UpdateCheckOutcome& outcome);
    void setChecking(bool checking);

    QUrl m_feed;
    QString m_currentVersion;
    Presenter m_presenter;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_started = false;
    bool m_checking = false;
};

// Stands in for the framework's standard updater controller: it owns the updater and, when asked
// to start at once, starts it. The feed address is the build's PELLORA_UPDATE_FEED_URL setting.
class UpdaterController {
public:
    explicit UpdaterController(bool startUpdater);
    UpdaterController(bool startUpdater, const QUrl& feed, const QString& currentVersion);

    Updater* updater() const { return m_updater.get(); }

    // The feed address this build was configured with; empty when none.
    static QUrl buildFeed();

private:
    std::unique_ptr<Updater> m_updater;
};
