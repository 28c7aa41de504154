#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// Installs a shell script as the application's own adb for the lifetime of the object.
// The script sees $FAKE_ADB_DIR (a private folder for logs and control files); every call is
// appended to $FAKE_ADB_DIR/calls.log as one line of its arguments joined by blanks.
class FakeAdb {
public:
    explicit FakeAdb(const QByteArray& scriptBody);
    ~FakeAdb();
    FakeAdb(const FakeAdb&) = delete;
    FakeAdb& operator=(const FakeAdb&) = delete;

    // A script for one ready phone "R58M123" (model "Pixel 7", 4 GB with 1 GB used) that lists
    // $FAKE_ADB_DIR/ls.txt for any folder. `extraCases` are further sh `case "$*"` branches,
    // tried first; a copy that is not matched succeeds at once.
    static QByteArray connectedPhone(const QByteArray& extraCases = {});

    QString dir() const;
    QStringList calls() const;
    // Creates $FAKE_ADB_DIR/<name>, which scripts may wait for.
    void touch(const QString& name) const;

private:
    QTemporaryDir m_resources;
    QTemporaryDir m_control;
};
