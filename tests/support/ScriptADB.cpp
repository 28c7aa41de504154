#include "support/ScriptADB.h"

#include "ADB/ADBClient.h"

#include <QDir>
#include <QFile>

ScriptADB::ScriptADB(const QByteArray& scriptBody) {
    QDir().mkpath(folder());
    writeScript(m_dir.filePath(QStringLiteral("Resources/platform-tools/adb")),
                "here=" + ADBClient::shellQuote(folder()).toUtf8() + "\n" + scriptBody);
    m_resources.emplace(m_dir.filePath(QStringLiteral("Resources")));
}

QString ScriptADB::folder() const {
    return m_dir.filePath(QStringLiteral("scratch"));
}

QString ScriptADB::filePath(const QString& name) const {
    return folder() + QLatin1Char('/') + name;
}

void ScriptADB::writeFile(const QString& name, const QByteArray& contents) const {
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(contents);
}

QByteArray ScriptADB::readFile(const QString& name) const {
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
