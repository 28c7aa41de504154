/*
 * Builds the scripts that stand in for adb, and the scoped overrides that make the application
 * find them. TableADB ties these together: respond() stores answers in files named by a hash of
 * the arguments, the generated script computes the same hash in shell to find them, and calls()
 * parses the log the script appends to. The C++ and shell halves must agree on hash input, file
 * suffixes and log separators.
 */
#include "support/FakeTools.h"

#include "Core/BundleInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString writeScript(const QString& path, const QByteArray& body, bool executable) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // The fixed PATH keeps the script's commands independent of whatever PATH a test has set.
    file.write("#!/bin/sh\nPATH=/usr/bin:/bin\n" + body);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

QByteArray phoneAnswerPrologue() {
    // The loop walks the original arguments while appending all but the last, then `shift $n`
    // drops the originals: `shell ls M` grows to `shell ls M shell ls` and ends as `shell ls`. The
    // trap saves `$?` first, because its own commands would overwrite it, and exits with it again.
    return "marker=\n"
           "if [ $# -gt 0 ]; then\n"
           "  eval \"last=\\${$#}\"\n"
           "  case \"$last\" in\n"
           "    '; s=$?; echo PELLORA-END-'*'; exit $s')\n"
           "      marker=${last#'; s=$?; echo '}\n"
           "      marker=${marker%'; exit $s'}\n"
           "      n=$#; i=0\n"
           "      for a; do i=$((i+1)); if [ $i -lt $n ]; then set -- \"$@\" \"$a\"; fi; done\n"
           "      shift $n ;;\n"
           "  esac\n"
           "fi\n"
           "trap 'status=$?; [ -n \"$marker\" ] && printf \"%s\\n\" \"$marker\"; exit $status' EXIT\n";
}

// Keeps the name pointer without copying the text, so the name must outlive the object, as a
// string literal does.
ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
    : m_name(name) {
    // A variable set to an empty value is saved as such, so the destructor can tell it from one
    // that was unset.
    if (qEnvironmentVariableIsSet(name))
        m_saved = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    if (m_saved)
        qputenv(m_name, *m_saved);
    else
        qunsetenv(m_name);
}

ScopedResourcesFolder::ScopedResourcesFolder(const QString& path) {
    BundleInfo::setResourcesPathOverride(path);
}

ScopedResourcesFolder::~ScopedResourcesFolder() {
    // Clears the override instead of restoring an earlier one, so these scopes must not be nested.
    BundleInfo::setResourcesPathOverride(std::nullopt);
}

bool sourceTreeHasADB() {
    const auto sourceResources = BundleInfo::sourceResourcesPath();
    return sourceResources && QFileInfo::exists(*sourceResources + QStringLiteral("/platform-tools/adb"));
}

TableADB::TableADB() {
    // Responses are files named after a digest of the argument list, one argument a line.
    const QByteArray dir = QFile::encodeName(m_dir.path());
    // The prologue runs first, so both log and hash see the arguments without the end marker. The
    // call is logged before the lookup, which means an unexpected call appears in calls() too,
    // although it exits with 99.
    writeScript(path(),
                phoneAnswerPrologue() + "dir='" + dir +
                    "'\n"
                    "{ printf '%s\\037' \"$@\"; printf '\\n'; } >> \"$dir/calls.log\"\n"
                    "key=$(printf '%s\\n' \"$@\" | md5sum | cut -d' ' -f1)\n"
                    "if [ ! -f \"$dir/$key.out\" ]; then echo \"fake adb: unexpected $*\" >&2; exit 99; fi\n"
                    "if [ -f \"$dir/$key.cut\" ]; then marker=; fi\n"
                    "cat \"$dir/$key.out\"\n"
                    "cat \"$dir/$key.err\" >&2\n"
                    "exit \"$(cat \"$dir/$key.code\")\"\n");
    m_resources.emplace(m_dir.path() + QStringLiteral("/Resources"));
}

QString TableADB::path() const {
    return m_dir.path() + QStringLiteral("/Resources/platform-tools/adb");
}

QString TableADB::responseFile(const QStringList& arguments, const char* suffix) const {
    QByteArray lines;
    for (const QString& argument : arguments)
        lines += argument.toUtf8() + '\n';
    // With no arguments the shell's `printf '%s\n'` still prints one line break, so the hash input
    // here must be the same.
    if (arguments.isEmpty())
        lines = "\n";
    const QByteArray key = QCryptographicHash::hash(lines, QCryptographicHash::Md5).toHex();
    return m_dir.path() + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1String(suffix);
}

void TableADB::respond(const QStringList& arguments, const QByteArray& standardOutput,
                       const QByteArray& standardError, int exitCode) {
    // A cut left by an earlier respondCut() for these arguments would otherwise suppress the end
    // marker of this answer.
    QFile::remove(responseFile(arguments, ".cut"));
    const std::pair<const char*, QByteArray> files[] = {
        {".out", standardOutput}, {".err", standardError}, {".code", QByteArray::number(exitCode)}};
    for (const auto& [suffix, content] : files) {
        QFile file(responseFile(arguments, suffix));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write a fake adb response");
        file.write(content);
    }
}

void TableADB::respondCut(const QStringList& arguments, const QByteArray& standardOutput) {
    // Must come before the cut file is created, since respond() removes it. The script tests only
    // that the file exists, so it stays empty.
    respond(arguments, standardOutput);
    QFile cut(responseFile(arguments, ".cut"));
    if (!cut.open(QIODevice::WriteOnly))
        qFatal("cannot write a fake adb response");
}

QList<QStringList> TableADB::calls() const {
    QFile log(m_dir.path() + QStringLiteral("/calls.log"));
    QList<QStringList> calls;
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    QList<QByteArray> lines = log.readAll().split('\n');
    lines.removeLast(); // after the last call's line break
    for (const QByteArray& line : lines) {
        QList<QByteArray> arguments = line.split('\037');
        // `a\037b\037` splits into `a`, `b` and an empty rest, which is dropped. A call without
        // arguments logs a lone separator and so reads back as one empty argument.
        arguments.removeLast(); // each argument ends in the separator
        QStringList call;
        for (const QByteArray& argument : arguments)
            call.append(QString::fromUtf8(argument));
        calls.append(call);
    }
    return calls;
}
