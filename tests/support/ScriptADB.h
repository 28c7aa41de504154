#pragma once

#include "support/FakeTools.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A shell script placed among the application's resources as its adb, for the life of the object,
// for behaviour a table of answers cannot give (terminals, growing files, signals, a shell that
// runs the command it is given). The script starts with `here` set to a scratch folder of its own.
class ScriptADB {
public:
    explicit ScriptADB(const QByteArray& scriptBody);
    Q_DISABLE_COPY_MOVE(ScriptADB)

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
    std::optional<ScopedResourcesFolder> m_resources;
};
