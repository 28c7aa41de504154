/*
 * Installs a test's script as the application's adb, with the shared prologue in front so that its
 * shell answers end in the marker the client sent. The test steers the script and reads its traces
 * through files in the scratch folder, known to the script as `here`.
 */
#include "support/ScriptADB.h"

#include "ADB/ADBClient.h"

#include <QDir>
#include <QFile>

ScriptADB::ScriptADB(const QByteArray& scriptBody) {
    // The scratch folder must exist before the script runs, because a shell redirection does not
    // create missing folders.
    QDir().mkpath(folder());
    writeScript(m_dir.filePath(QStringLiteral("Resources/platform-tools/adb")),
                phoneAnswerPrologue() + "here=" + ADBClient::shellQuote(folder()).toUtf8() + "\n" +
                    scriptBody);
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
    // Truncating means a second write replaces the first, and touch() empties a file that already
    // has contents.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(contents);
}

QByteArray ScriptADB::readFile(const QString& name) const {
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ScriptADB::touch(const QString& name) const {
    writeFile(name, {});
}

QStringList ScriptADB::calls() const {
    // The constructor adds no logging, so this stays empty unless the body writes calls.log, as
    // connectedPhone() does.
    return QString::fromUtf8(readFile(QStringLiteral("calls.log")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray ScriptADB::connectedPhone(const QByteArray& extraCases) {
    // By this point the prologue has removed the marker, so the log and the patterns see the bare
    // command. Until a test writes ls.txt, a listing prints nothing and ends with cat's failure
    // status.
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
