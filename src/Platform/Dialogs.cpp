#include "Platform/Dialogs.h"

namespace {
Dialogs::TextAlertPresenter& presenter() {
    static Dialogs::TextAlertPresenter installed;
    return installed;
}
} // namespace

void Dialogs::setTextAlertPresenter(TextAlertPresenter newPresenter) {
    presenter() = std::move(newPresenter);
}

QCoro::Task<Dialogs::TextAlertResponse> Dialogs::runTextAlert(TextAlert alert) {
    if (!presenter())
        co_return TextAlertResponse{};
    // Copy: the presenter may be replaced while its alert is open.
    const TextAlertPresenter current = presenter();
    co_return co_await current(std::move(alert));
}
