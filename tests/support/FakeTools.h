#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// Writes a shell script; `executable` false leaves it without the execute bits.
QString writeScript(const QString& path, const QByteArray& body, bool executable = true);

// The start of a fake adb's script that answers shell queries as a phone does: it takes the end
// marker that the client puts after every shell command off the arguments ("$@" and "$*" are then
// what a test expects to see) and prints it when the script exits. A script cuts its answer, as a
// phone that drops off, by emptying `marker`.
QByteArray phoneAnswerPrologue();

// Sets an environment variable (none unsets it) for one scope, restoring it afterwards.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const std::optional<QByteArray>& value);
    ~ScopedEnvironmentVariable();
    Q_DISABLE_COPY_MOVE(ScopedEnvironmentVariable)

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

// Points the application's resources folder somewhere for one scope.
class ScopedResourcesFolder {
public:
    explicit ScopedResourcesFolder(const QString& path);
    ~ScopedResourcesFolder();
    Q_DISABLE_COPY_MOVE(ScopedResourcesFolder)
};

// An adb that the source tree holds would be found before any fake: tests that need "no bundled
// adb" skip then.
bool sourceTreeHasADB();

// A fake adb placed among the application's resources, so that the lookup finds it first. It
// answers each argument list from a table the test fills, fails on any other one, and logs every
// call it gets.
class TableADB {
public:
    TableADB();
    Q_DISABLE_COPY_MOVE(TableADB)

    void respond(const QStringList& arguments, const QByteArray& standardOutput,
                 const QByteArray& standardError = {}, int exitCode = 0);
    // A shell answer that stops after `standardOutput`, with status 0: the phone dropped off.
    void respondCut(const QStringList& arguments, const QByteArray& standardOutput);
    // Every call so far, each as its argument list.
    QList<QStringList> calls() const;
    QString path() const;

private:
    QString responseFile(const QStringList& arguments, const char* suffix) const;

    QTemporaryDir m_dir;
    std::optional<ScopedResourcesFolder> m_resources;
};
