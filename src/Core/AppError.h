#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// The base of every error the program tells the user of, carrying the text shown. A QException,
// so that it crosses QFuture boundaries intact instead of arriving as QUnhandledException.
class AppError : public QException {
public:
    // The text shown to the user.
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

protected:
    explicit AppError(const QString& description)
        : m_description(description)
        , m_what(description.toUtf8()) {}

private:
    QString m_description;
    QByteArray m_what;
};

// What QFuture needs to copy and rethrow an error as its own type.
template <typename Derived> class AppErrorOf : public AppError {
public:
    void raise() const override { throw static_cast<const Derived&>(*this); }
    AppError* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }

protected:
    using AppError::AppError;
};
