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

// An error of one kind from a closed list, with the one text its kind carries (a message, a path);
// the type makes the description shown from the two.
template <typename Derived, typename KindType> class KindedError : public AppErrorOf<Derived> {
public:
    using Kind = KindType;

    Kind kind() const { return m_kind; }

    bool operator==(const Derived& other) const {
        const KindedError& that = other;
        return m_kind == that.m_kind && m_detail == that.m_detail;
    }

protected:
    KindedError(Kind kind, const QString& detail, const QString& description)
        : AppErrorOf<Derived>(description)
        , m_kind(kind)
        , m_detail(detail) {}

    const QString& detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};
