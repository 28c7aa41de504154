#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Makes a shell script the application's own adb for the life of the object. The script starts
// with `here` set to a scratch folder of its own, where it may keep logs and canned output.
class FakeADB {
public:
    explicit FakeADB(const QByteArray& scriptBody, const QByteArray& interpreter = "/bin/sh");
    ~FakeADB();

    FakeADB(const FakeADB&) = delete;
    FakeADB& operator=(const FakeADB&) = delete;

    QString folder() const;
    QString filePath(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& contents) const;
    QByteArray readFile(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
