#include "support/ScriptADB.h"

#include "ADB/ADBClient.h"
#include "Platform/BundleInfo.h"

#include <QDir>
#include <QFile>
#include <QTest>

ScriptADB::ScriptADB(const QByteArray& scriptBody, const QByteArray& interpreter) {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Resources/platform-tools")));
    QDir(m_dir.path()).mkpath(QStringLiteral("scratch"));
    const QByteArray script =
        "#!" + interpreter + "\nhere=" + ADBClient::shellQuote(folder()).toUtf8() + "\n" + scriptBody;
    QFile file(m_dir.filePath(QStringLiteral("Resources/platform-tools/adb")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    BundleInfo::setResourcesPathOverride(m_dir.filePath(QStringLiteral("Resources")));
}

ScriptADB::~ScriptADB() {
    BundleInfo::setResourcesPathOverride(std::nullopt);
}

QString ScriptADB::folder() const {
    return m_dir.filePath(QStringLiteral("scratch"));
}

QString ScriptADB::filePath(const QString& name) const {
    return folder() + QLatin1Char('/') + name;
}

void ScriptADB::writeFile(const QString& name, const QByteArray& contents) const {
    QFile file(filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QByteArray ScriptADB::readFile(const QString& name) const {
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ScriptADB::touch(const QString& name) const {
    writeFile(name, {});
}

QStringList ScriptADB::calls() const {
    return QString::fromUtf8(readFile(QStringLiteral("calls.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray ScriptADB::connectedPhone(const QByteArray& extraCases) {
    return "printf '%s\\n' \"$*\" >> \"$here/calls.log\"\n"
           "case \"$*\" in\n" +
           extraCases +
           "\n  devices) printf 'List of devices attached\\nR58M123\\tdevice\\n' ;;\n"
           "  *getprop*) echo 'Pixel 7' ;;\n"
           "  *'shell df'*) printf 'Filesystem 1K-blocks Used Available Use%% Mounted on\\n"
           "/dev/fuse 3906250 976562 2929688 25%% /storage/emulated\\n' ;;\n"
           "  *'shell ls -la'*) cat \"$here/ls.txt\" 2>/dev/null ;;\n"
           "  *) ;;\n"
           "esac\n";
}
