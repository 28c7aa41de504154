#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// A file under tests/data/, such as output recorded from the phone-side tools.
inline QByteArray readFixture(const char* name) {
    QFile file(QStringLiteral(PELLORA_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}
