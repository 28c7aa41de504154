/*
 * Puts a shell script at platform-tools/adb in a temporary resources folder and redirects the
 * application's resources path there until destruction. Script and test exchange files through a
 * scratch folder beside it, whose shell-quoted path the script receives as `here`.
 */
#include "support/FakeADB.h"

#include "ADB/ADBClient.h"
#include "Platform/BundleInfo.h"

#include <QDir>
#include <QFile>
#include <QTest>

FakeADB::FakeADB(const QByteArray& scriptBody, const QByteArray& interpreter) {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Resources/platform-tools")));
    QDir(m_dir.path()).mkpath(QStringLiteral("scratch"));
    const QByteArray script =
        "#!" + interpreter + "\nhere=" + ADBClient::shellQuote(folder()).toUtf8() + "\n" + scriptBody;
    QFile file(m_dir.filePath(QStringLiteral("Resources/platform-tools/adb")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    // Set after the close, when the whole script has been written out; without the owner execute
    // bit it could not be started as a program.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    BundleInfo::setResourcesPathOverride(m_dir.filePath(QStringLiteral("Resources")));
}

FakeADB::~FakeADB() {
    BundleInfo::setResourcesPathOverride(std::nullopt);
}

QString FakeADB::folder() const {
    return m_dir.filePath(QStringLiteral("scratch"));
}

QString FakeADB::filePath(const QString& name) const {
    return folder() + QLatin1Char('/') + name;
}

void FakeADB::writeFile(const QString& name, const QByteArray& contents) const {
    QFile file(filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QByteArray FakeADB::readFile(const QString& name) const {
    QFile file(filePath(name));
    // A file the script has not created reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
