// Which phone is connected, what it is called and how much of its storage is used.
#include "ADB/ADBClient.h"

#include <QtNumeric>

QStringList ADBClient::parseDeviceSerials(const QString& devicesOutput) {
    QStringList serials;
    for (QStringView rawLine : splitLineViews(devicesOutput)) {
        const QString line = trimWhitespace(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1String("List of devices")))
            continue;
        // Unauthorized, offline and recovery devices count as absent.
        const QList<QStringView> words = splitWordViews(line);
        if (words.size() >= 2 && words[1] == QLatin1String("device"))
            serials.append(words[0].toString());
    }
    return serials;
}

QStringList ADBClient::listDeviceSerials() {
    return parseDeviceSerials(runADB({QStringLiteral("devices")}));
}

std::pair<qint64, qint64> ADBClient::parseDF(const QString& output) {
    QString last;
    for (QStringView rawLine : splitLineViews(output)) {
        QString line = trimWhitespace(rawLine);
        if (!line.isEmpty() && !line.toLower().startsWith(QLatin1String("filesystem")))
            last = std::move(line);
    }
    if (last.isEmpty())
        throw ADBError::parseFailed(QStringLiteral("Unexpected df output."));

    QList<qint64> numbers;
    for (QStringView word : splitWordViews(last))
        if (const auto number = parseDecimal(word))
            numbers.append(*number);
    // df counts 1024-byte blocks; a count too large to be held in bytes is as unreadable as none.
    qint64 total = 0;
    qint64 used = 0;
    if (numbers.size() < 2 || qMulOverflow(numbers[0], qint64(1024), &total) ||
        qMulOverflow(numbers[1], qint64(1024), &used))
        throw ADBError::parseFailed(QStringLiteral("Could not parse df numbers: ") + last);
    return {used, total};
}

std::pair<qint64, qint64> ADBClient::fetchStorageBytes(const QString& serial) {
    // Some phones refuse df on /sdcard (a link or a FUSE mount) but answer for /data.
    std::optional<ADBError> cut;
    for (const QString& folder : {PhonePath::storageRoot(), QStringLiteral("/data")}) {
        try {
            return parseDF(runShell(serial, {QStringLiteral("df"), folder}));
        } catch (const ADBError& error) {
            if (isCutAnswer(error))
                cut = error;
        }
    }
    // A phone that went away mid-answer is told as such, not as a df it could not read.
    if (cut)
        throw *cut;
    throw ADBError::parseFailed(QStringLiteral("Could not read device storage (df)."));
}

namespace {

QString modelName(const QString& serial) {
    try {
        const QString model = ADBClient::trimWhitespaceAndNewlines(ADBClient::displayText(
            ADBClient::runShell(serial, {QStringLiteral("getprop"), QStringLiteral("ro.product.model")})));
        if (!model.isEmpty())
            return model;
    } catch (const ADBError&) {
        // A phone without a model name is still usable: the serial names it.
    }
    return serial;
}

} // namespace

AndroidDevice ADBClient::fetchPrimaryDevice() {
    const QStringList serials = listDeviceSerials();
    if (serials.isEmpty())
        throw ADBError::noDevice();
    const QString& serial = serials.first();
    AndroidDevice device{serial, modelName(serial), true, 0, 0};
    std::tie(device.usedBytes, device.totalBytes) = fetchStorageBytes(serial);
    return device;
}
