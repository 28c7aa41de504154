#pragma once

#include "support/FakeTools.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A shell script placed among the application's resources as its adb, for the life of the object,
// for behaviour a table of answers cannot give (terminals, growing files, signals, a shell that
// runs the command it is given). The script starts with `here` set to a scratch folder of its own.
class ScriptADB {
public:
    explicit ScriptADB(const QByteArray& scriptBody);
    Q_DISABLE_COPY_MOVE(ScriptADB)

    QString folder() const;
    QString filePath(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& contents) const;
    QByteArray readFile(const QString& name) const;

private:
    QTemporaryDir m_dir;
    std::optional<ScopedResourcesFolder> m_resources;
};
