#pragma once

#include "ADB/ADBClient.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <mutex>

// Records the progress reports of one copy and checks the contract the transfer queue relies on:
// fractions in (0.001, 0.99], each above the one before by more than 0.001, none after the end.
class ProgressRecorder {
public:
    struct Report {
        double fraction = 0;
        qint64 transferredBytes = 0;
        qint64 totalBytes = 0;
    };

    ADBClient::ProgressCallback callback();
    // Marks the end of the copy; the reports as "fraction transferred/total" (fraction to three
    // places), followed by a description of any breach of the contract.
    QStringList finish();

    QList<Report> reports() const;
    // Empty when the contract holds.
    QString contractBreach() const;

private:
    mutable std::mutex m_mutex;
    QList<Report> m_reports;
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_reportedAfterEnd{false};
};
