/*
 * Collects reports from a callback that may run on another thread than the test: a mutex guards
 * the list and atomics carry the end flags. finish() closes the recording, then formats and checks
 * it.
 */
#include "support/ProgressRecorder.h"

ADBClient::ProgressCallback ProgressRecorder::callback() {
    // The callback captures this recorder, which must outlive every call to it.
    return [this](double fraction, qint64 transferredBytes, qint64 totalBytes) {
        if (m_ended)
            m_reportedAfterEnd = true;
        std::lock_guard lock(m_mutex);
        m_reports.append({fraction, transferredBytes, totalBytes});
    };
}

QStringList ProgressRecorder::finish() {
    m_ended = true;
    QStringList lines;
    for (const Report& report : reports())
        lines.append(QStringLiteral("%1 %2/%3")
                         .arg(report.fraction, 0, 'f', 3)
                         .arg(report.transferredBytes)
                         .arg(report.totalBytes));
    if (const QString breach = contractBreach(); !breach.isEmpty())
        lines.append(breach);
    return lines;
}

QList<ProgressRecorder::Report> ProgressRecorder::reports() const {
    // Returns a copy so that callers iterate without the lock; the mutex is not recursive, so they
    // must not hold it here.
    std::lock_guard lock(m_mutex);
    return m_reports;
}

QString ProgressRecorder::contractBreach() const {
    if (m_reportedAfterEnd)
        return QStringLiteral("a report after the end");
    double previous = 0;
    for (const Report& report : reports()) {
        // Written as a negation so that NaN fails too.
        if (!(report.fraction > 0.001 && report.fraction <= 0.99))
            return QStringLiteral("fraction %1 out of range").arg(report.fraction);
        // After 0.5, a report of 0.5005 is a breach and 0.502 passes.
        if (!(report.fraction > previous + 0.001))
            return QStringLiteral("fraction %1 not above %2").arg(report.fraction).arg(previous);
        previous = report.fraction;
    }
    return {};
}
