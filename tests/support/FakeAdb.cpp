/*
 * Keeps two temporary folders: one stands in for the application's resources and holds the script,
 * the other holds the call log and control files. The script finds the second through an
 * environment variable of this process, so the destructor has to undo both that variable and the
 * resources path.
 */
#include "support/FakeAdb.h"

#include "Platform/BundleInfo.h"

#include <QDir>
#include <QFile>

FakeAdb::FakeAdb(const QByteArray& scriptBody)
{
    const QString folder = m_resources.path() + QStringLiteral("/platform-tools");
    QDir().mkpath(folder);
    QFile script(folder + QStringLiteral("/adb"));
    script.open(QIODevice::WriteOnly);
    // Logging precedes the body, so a call is recorded even if the body waits or exits early.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$FAKE_ADB_DIR/calls.log\"\n" + scriptBody + "\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
    qputenv("FAKE_ADB_DIR", QFile::encodeName(m_control.path()));
    BundleInfo::setResourcesPathOverride(m_resources.path());
}

FakeAdb::~FakeAdb()
{
    BundleInfo::setResourcesPathOverride(std::nullopt);
    qunsetenv("FAKE_ADB_DIR");
}

QString FakeAdb::dir() const
{
    return m_control.path();
}

QStringList FakeAdb::calls() const
{
    QFile log(m_control.path() + QStringLiteral("/calls.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void FakeAdb::touch(const QString& name) const
{
    QFile file(m_control.path() + QLatin1Char('/') + name);
    file.open(QIODevice::WriteOnly);
}

QByteArray FakeAdb::connectedPhone(const QByteArray& extraCases)
{
    // The shell takes the first branch that matches, so extraCases can override those below. The
    // df figures are 1K blocks: 3906250 * 1024 is 4000000000 bytes in total.
    return "case \"$*\" in\n" + extraCases +
           "\n  devices) printf 'List of devices attached\\nR58M123\\tdevice\\n' ;;\n"
           "  *getprop*) echo 'Pixel 7' ;;\n"
           "  *'shell df'*) printf 'Filesystem 1K-blocks Used Available Use%% Mounted on\\n"
           "/dev/fuse 3906250 976562 2929688 25%% /storage/emulated\\n' ;;\n"
           "  *'shell ls -la'*) cat \"$FAKE_ADB_DIR/ls.txt\" 2>/dev/null ;;\n"
           "  *) ;;\n"
           "esac\n";
}
