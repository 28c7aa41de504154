#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

// Stands in for the platform's modal alerts. The window installs a presenter that shows a real
// dialog; tests install one that answers at once. Without a presenter an alert counts as closed.
namespace Dialogs {

struct TextAlert {
    QString messageText;
    QString informativeText;
    QStringList buttons; // the first is the default button
    QString defaultText;
    QSizeF fieldSize;
};

struct TextAlertResponse {
    int buttonIndex = -1; // -1: closed without a button
    QString text;
};

using TextAlertPresenter = std::function<QCoro::Task<TextAlertResponse>(TextAlert)>;

void setTextAlertPresenter(TextAlertPresenter presenter);
QCoro::Task<TextAlertResponse> runTextAlert(TextAlert alert);

} // namespace Dialogs
