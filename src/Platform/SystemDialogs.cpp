/*
 * Builds a modal dialog with a message, a text field and a row of buttons, then suspends the
 * calling coroutine until the dialog finishes. The dialog and the answer variables live in the
 * coroutine's frame, so they outlast the suspension and the button handlers can hold references to
 * them. The GUI thread's event loop keeps running meanwhile.
 */
#include "Platform/SystemDialogs.h"

#include "Core/Wakeup.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<Dialogs::TextAlertResponse> SystemDialogs::showTextAlert(Dialogs::TextAlert alert) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("textAlert"));
    dialog.setWindowTitle(alert.messageText);
    dialog.setModal(true);

    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(alert.messageText, &dialog);
    message->setTextFormat(Qt::PlainText);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto* informative = new QLabel(alert.informativeText, &dialog);
    informative->setTextFormat(Qt::PlainText);
    informative->setWordWrap(true);
    layout->addWidget(informative);
    auto* field = new QLineEdit(alert.defaultText, &dialog);
    field->setObjectName(QStringLiteral("textAlertField"));
    // A default QSizeF is invalid (-1 by -1); the field then keeps its natural size.
    if (alert.fieldSize.isValid())
        field->setMinimumSize(alert.fieldSize.toSize());
    field->selectAll();
    layout->addWidget(field);

    // As on the desktop's alerts: the first button is the default one and stands rightmost.
    int chosen = -1;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Added from last to first, so for two buttons index 1 is placed first and index 0 ends at the
    // right edge. The handler captures i, which keeps the caller's numbering whatever the
    // placement.
    for (qsizetype i = alert.buttons.size() - 1; i >= 0; --i) {
        auto* button = new QPushButton(alert.buttons.at(i), &dialog);
        button->setObjectName(QStringLiteral("textAlertButton%1").arg(i));
        button->setDefault(i == 0);
        button->setAutoDefault(i == 0);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&chosen, &dialog, i] {
            // Set before accept(), which emits finished and so wakes the coroutine that reads it.
            chosen = static_cast<int>(i);
            dialog.accept();
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    bool finished = false;
    Wakeup answered(&dialog);
    // Escape also ends here, with chosen still at -1.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished, &answered] {
        finished = true;
        answered.notify();
    });
    dialog.open();
    field->setFocus();
    // The flag ends the wait, not the wake-up: a dialog that has already finished is not waited
    // for, and a wake-up without an answer waits again.
    while (!finished)
        co_await answered.wait();
    co_return Dialogs::TextAlertResponse{chosen, field->text()};
}
