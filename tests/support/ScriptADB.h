#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Makes a shell script the application's own adb for the life of the object. The script starts
// with `here` set to a scratch folder of its own, where it may keep logs and canned output.
class ScriptADB {
public:
    explicit ScriptADB(const QByteArray& scriptBody, const QByteArray& interpreter = "/bin/sh");
    ~ScriptADB();

    ScriptADB(const ScriptADB&) = delete;
    ScriptADB& operator=(const ScriptADB&) = delete;

    // A script for one ready phone "R58M123" (model "Pixel 7", 4 GB with 1 GB used) that logs each
    // call to calls.log and lists the file ls.txt for any folder. `extraCases` are further
    // branches of a sh `case "$*"`, tried first; any other command succeeds silently.
    static QByteArray connectedPhone(const QByteArray& extraCases = {});

    QString folder() const;
    QString filePath(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& contents) const;
    QByteArray readFile(const QString& name) const;
    // Creates an empty file, for scripts that wait for one.
    void touch(const QString& name) const;
    // The calls logged to calls.log, one argument line each.
    QStringList calls() const;

private:
    QTemporaryDir m_dir;
};
