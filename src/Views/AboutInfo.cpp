/*
 * Builds the version texts, the website address and a prefilled feedback mail for the About sheet.
 * Bundle texts come through one injected lookup, with fixed fallbacks when a key is absent. The
 * mail's subject and body reuse the same version methods, so they agree with what the sheet shows.
 * Opening either URL goes through the desktop services, and only when the URL is valid.
 */
#include "AboutInfo.h"

#include "Core/BundleInfo.h"
#include "Platform/DesktopServices.h"

#include <QUrlQuery>

namespace {

// A reserved domain: the product has no site or mailbox of its own yet.
const auto siteDomainName = QStringLiteral("pellora.example");
const auto siteAddress = QStringLiteral("https://pellora.example/");
const auto feedbackAddress = QStringLiteral("feedback@pellora.example");
const auto fallbackShortVersion = QStringLiteral("0.1.0");
const auto fallbackCopyright = QStringLiteral("Copyright \u00A9 2026 Pellora.");

// Everything but the unreserved characters, so that "+", "&", "%" and line feeds in a value reach
// the mail client as they are.
QString encodedValue(const QString& value) {
    // The encoded bytes are plain ASCII, so Latin-1 loses nothing: "+" becomes "%2B" and a line
    // feed "%0A".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

AboutInfo::AboutInfo(QObject* parent)
    : AboutInfo(&BundleInfo::lookup, parent) {}

// The lookup must hold a callable: the text methods call it unchecked, and an empty std::function
// would throw std::bad_function_call.
AboutInfo::AboutInfo(InfoLookup info, QObject* parent)
    : QObject(parent)
    , m_info(std::move(info)) {}

QString AboutInfo::shortVersion() const {
    return m_info(QStringLiteral("CFBundleShortVersionString")).value_or(fallbackShortVersion);
}

QString AboutInfo::versionLabel() const {
    // An absent build number becomes an empty one, so a single test below leaves out the brackets
    // for both.
    const QString build = m_info(QStringLiteral("CFBundleVersion")).value_or(QString());
    QString label = QStringLiteral("Version ") + shortVersion();
    if (!build.isEmpty())
        label += QStringLiteral(" (") + build + QLatin1Char(')');
    return label;
}

QString AboutInfo::copyright() const {
    return m_info(QStringLiteral("NSHumanReadableCopyright")).value_or(fallbackCopyright);
}

QString AboutInfo::siteDomain() const {
    return siteDomainName;
}

QUrl AboutInfo::siteUrl() const {
    return QUrl(siteAddress, QUrl::StrictMode);
}

QUrl AboutInfo::feedbackMailUrl() const {
    const QString subject = QStringLiteral("Pellora feedback (v") + shortVersion() + QLatin1Char(')');
    const QString body = QStringLiteral("\n\n---\nPellora ") + versionLabel();
    QUrlQuery query;
    // The values go in already encoded, because QUrlQuery leaves a bare "+" as it is and would
    // take a raw "%" for the start of an escape.
    query.addQueryItem(QStringLiteral("subject"), encodedValue(subject));
    query.addQueryItem(QStringLiteral("body"), encodedValue(body));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(feedbackAddress);
    url.setQuery(query);
    return url;
}

void AboutInfo::openWebsite() const {
    const QUrl url = siteUrl();
    if (url.isValid())
        DesktopServices::instance().openUrl(url);
}

void AboutInfo::openFeedbackMail() const {
    const QUrl url = feedbackMailUrl();
    if (url.isValid())
        DesktopServices::instance().openUrl(url);
}
