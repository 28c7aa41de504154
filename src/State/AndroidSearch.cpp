/*
 * Filters the phone pane's listing by name, or searches the whole phone storage, depending on the
 * search scope. The folder filter is computed whenever the items are asked for; the device-wide
 * search runs as a delayed coroutine that writes its results into the state. One cancellation
 * token stands for the newest search: scheduling or clearing cancels it, and the coroutine checks
 * it after each suspension before it writes.
 */
#include "ADB/ADBClient.h"
#include "Core/BackgroundWork.h"
#include "Core/CancellationToken.h"
#include "State/AppState.h"
#include "State/ErrorText.h"

#include <QLocale>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto searchDelay = 400ms;
constexpr int searchResultLimit = 200;
const auto searchRoot = PhonePath::storageRoot();

bool localizedCaseInsensitiveContains(const QString& text, const QString& query) {
    // Case folding under the user's locale; toLower of the system locale handles the
    // locale-specific mappings (Turkish dotted i and the like).
    const QLocale locale = QLocale::system();
    return locale.toLower(text).contains(locale.toLower(query));
}

} // namespace

QString AppState::androidSearchQuery() const {
    // Trimmed, so a query of blanks alone counts as no search.
    return ADBClient::trimWhitespaceAndNewlines(m_androidSearchText);
}

QList<FileItem> AppState::displayedAndroidItems() const {
    const QString query = androidSearchQuery();
    if (query.isEmpty())
        return m_androidItems;
    if (m_androidSearchScope == AndroidSearchScope::everywhere)
        return m_androidSearchResults;
    QList<FileItem> shown;
    for (const FileItem& item : m_androidItems)
        if (localizedCaseInsensitiveContains(item.name, query))
            shown.append(item);
    return shown;
}

bool AppState::isAndroidEverywhereSearchActive() const {
    return m_androidSearchScope == AndroidSearchScope::everywhere && !androidSearchQuery().isEmpty();
}

void AppState::scheduleAndroidSearch() {
    if (m_androidSearchTask)
        m_androidSearchTask->cancel();
    const QString query = androidSearchQuery();
    const bool everywhere = m_androidSearchScope == AndroidSearchScope::everywhere;
    // The selection may name rows that the coming results do not hold.
    if (everywhere)
        setAndroidSelectedIDs({});
    // A single character is too short for a device-wide search and falls through to the clearing
    // below.
    if (everywhere && userCharacterCount(query) >= 2) {
        if (m_device.isConnected) {
            setIsSearchingAndroid(true);
            m_androidSearchTask = std::make_shared<CancellationToken>();
            runAndroidSearch(m_androidSearchTask, m_device.id, query);
        } else {
            setAndroidSearchResults({});
            setIsSearchingAndroid(false);
            setAndroidBrowseError(QStringLiteral("Connect an Android device to search."));
        }
        return;
    }
    // Also reached in the folder scope, where displayedAndroidItems does the filtering and no
    // stored results are needed.
    setAndroidSearchResults({});
    setIsSearchingAndroid(false);
}

QCoro::Task<> AppState::runAndroidSearch(std::shared_ptr<CancellationToken> token, QString serial,
                                         QString query) {
    // The state may be destroyed during either wait. The parameters are taken by value so that
    // they live on in the coroutine's frame.
    QPointer<AppState> self(this);
    // Waits for typing to settle: if "abc" is scheduled within 400 ms of "ab", the token of "ab"
    // is cancelled and only "abc" reaches the phone.
    co_await token->sleep(searchDelay);
    if (token->isCancelled() || !self)
        co_return;

    // The lambda captures copies and no state object, as it runs off the GUI thread. It is not
    // given the token either: cancelling discards the answer.
    auto search = inBackground(
        [serial, query] { return ADBClient::search(serial, searchRoot, query, searchResultLimit); });
    const auto results = co_await search;
    if (token->isCancelled() || !self)
        co_return;

    if (results.value) {
        setAndroidSearchResults(*results.value);
        setAndroidBrowseError(std::nullopt);
    } else {
        setAndroidSearchResults({});
        setAndroidBrowseError(errorDescription(results.error));
    }
    // Cancelled searches return before this line; whoever cancelled them has set the flag to suit
    // what follows.
    setIsSearchingAndroid(false);
}

void AppState::clearAndroidSearch() {
    // Cancelled first, so that a late answer cannot refill the results emptied below. The scope
    // stays as it was.
    if (m_androidSearchTask)
        m_androidSearchTask->cancel();
    setAndroidSearchText(QString());
    setAndroidSearchResults({});
    setIsSearchingAndroid(false);
    setAndroidSelectedIDs({});
}
