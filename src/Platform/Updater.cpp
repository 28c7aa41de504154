/*
 * Fetches a small JSON feed, compares the version it names with the running one and passes the
 * outcome, with a title and text, to a presenter. A check goes from checkForUpdates through the
 * network reply to finish, which each outcome passes through, a missing feed included. The started
 * and checking flags together decide whether a check may begin, so start must come first and two
 * checks cannot overlap. The comparison and the wording are static functions that need no network.
 */
#include "Platform/Updater.h"

#include "Core/BundleInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QVersionNumber>

namespace {

// A version of dot-separated numbers only; anything else is not a version.
std::optional<QVersionNumber> parseVersion(const QString& text) {
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &suffix);
    // The suffix index is where parsing stopped: "2.1" is read to its end, but "2.1b3" stops at 3
    // of 5 characters and is refused.
    if (version.isNull() || suffix != text.size())
        return std::nullopt;
    return version;
}

void showMessageBox(const UpdateCheckOutcome& outcome, const QString& title, const QString& text) {
    // A missing feed counts as a failure too and gets the warning icon.
    const bool failed = outcome.kind != UpdateCheckOutcome::Kind::updateAvailable &&
                        outcome.kind != UpdateCheckOutcome::Kind::upToDate;
    auto* box = new QMessageBox(failed ? QMessageBox::Warning : QMessageBox::Information, title, text,
                                QMessageBox::Ok);
    // The feed's text reaches the box; never as markup.
    box->setTextFormat(Qt::PlainText);
    // No one holds the box: open() returns at once, and the box deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// In milliseconds. A transfer that stalls this long is aborted and ends with an error, so a silent
// server cannot leave the updater checking for good.
constexpr int feedTimeoutMs = 30000;

} // namespace

Updater::Updater(QUrl feed, QString currentVersion, QObject* parent)
    : QObject(parent)
    , m_feed(std::move(feed))
    , m_currentVersion(std::move(currentVersion))
    , m_presenter(showMessageBox) {}

Updater::~Updater() = default;

void Updater::start() {
    if (m_started)
        return;
    m_started = true;
    Q_EMIT canCheckForUpdatesChanged();
}

// Compares the derived property before and after, so observers hear of real changes only. Before
// start() it is false both times and no signal goes out.
void Updater::setChecking(bool checking) {
    const bool could = canCheckForUpdates();
    m_checking = checking;
    if (could != canCheckForUpdates())
        Q_EMIT canCheckForUpdatesChanged();
}

void Updater::checkForUpdates() {
    if (!canCheckForUpdates())
        return;
    if (m_feed.isEmpty() || !m_feed.isValid()) {
        // Checking was never set here, so finish changes no flag and just presents the outcome.
        finish({UpdateCheckOutcome::Kind::noFeed, {}, {}});
        return;
    }
    // Set before the request starts, so a second call stops at the guard above until finish clears
    // it.
    setChecking(true);
    // Created by the first check that needs it and kept for later ones.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(m_feed);
    request.setTransferTimeout(feedTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    // With this as the context object, the handler is not called once the updater is destroyed.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            finish({UpdateCheckOutcome::Kind::unreachable, {}, reply->errorString()});
            return;
        }
        finish(outcomeForFeed(reply->readAll(), m_currentVersion));
    });
}

void Updater::finish(const UpdateCheckOutcome& outcome) {
    // Cleared before the presenter runs, so the presenter may itself start another check.
    setChecking(false);
    const auto [title, text] = message(outcome, m_currentVersion);
    if (m_presenter)
        m_presenter(outcome, title, text);
}

UpdateCheckOutcome Updater::outcomeForFeed(const QByteArray& feed, const QString& currentVersion) {
    // Broken JSON, a root that is not an object, and a version that is absent or not a string all
    // give an empty string here, which parseVersion refuses.
    const QString latest = QJsonDocument::fromJson(feed).object().value(QStringLiteral("version")).toString();
    const auto latestVersion = parseVersion(latest);
    if (!latestVersion)
        return {UpdateCheckOutcome::Kind::invalidFeed, {}, {}};
    // A running version that cannot be parsed becomes the null version, which is lower than any
    // parsed one, so the feed's release is offered. Segments compare as numbers: 1.10 is newer
    // than 1.9.
    const auto current = parseVersion(currentVersion).value_or(QVersionNumber());
    const auto kind = *latestVersion > current ? UpdateCheckOutcome::Kind::updateAvailable
                                               : UpdateCheckOutcome::Kind::upToDate;
    return {kind, latest, {}};
}

std::pair<QString, QString> Updater::message(const UpdateCheckOutcome& outcome,
                                             const QString& currentVersion) {
    switch (outcome.kind) {
    case UpdateCheckOutcome::Kind::updateAvailable:
        return {tr("A new version of Pellora is available"),
                tr("Pellora %1 is available \u2014 you have %2.").arg(outcome.latestVersion, currentVersion)};
    case UpdateCheckOutcome::Kind::upToDate:
        return {tr("You\u2019re up to date"),
                tr("Pellora %1 is currently the newest version available.").arg(currentVersion)};
    case UpdateCheckOutcome::Kind::unreachable:
        return {tr("Update Error"),
                tr("Pellora could not read the update feed. Try again later.\n\n%1").arg(outcome.detail)};
    case UpdateCheckOutcome::Kind::invalidFeed:
        return {tr("Update Error"), tr("The update feed does not name a valid version.")};
    case UpdateCheckOutcome::Kind::noFeed:
        break;
    }
    return {tr("Updates Unavailable"),
            tr("This build of Pellora has no update feed, so it cannot check for updates.")};
}

UpdaterController::UpdaterController(bool startUpdater)
    : UpdaterController(startUpdater, buildFeed(),
                        BundleInfo::value(QStringLiteral("CFBundleShortVersionString"))) {}

UpdaterController::UpdaterController(bool startUpdater, const QUrl& feed, const QString& currentVersion)
    : m_updater(std::make_unique<Updater>(feed, currentVersion)) {
    // Without this the updater exists but refuses checks until someone calls start().
    if (startUpdater)
        m_updater->start();
}

QUrl UpdaterController::buildFeed() {
    return QUrl(QStringLiteral(PELLORA_UPDATE_FEED_URL));
}
