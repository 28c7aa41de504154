#pragma once

#include <QColor>
#include <QObject>

// The window's named colours. Eleven follow the light or dark appearance, five stay fixed.
// QML reads them from the AppTheme singleton (registered by the views), whose `dark` follows the
// user's appearance choice.
class AppTheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
    Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY darkChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY darkChanged)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary NOTIFY darkChanged)
    Q_PROPERTY(QColor inkTertiary READ inkTertiary NOTIFY darkChanged)
    Q_PROPERTY(QColor sidebar READ sidebar NOTIFY darkChanged)
    Q_PROPERTY(QColor titleBar READ titleBar NOTIFY darkChanged)
    Q_PROPERTY(QColor canvas READ canvas NOTIFY darkChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
    Q_PROPERTY(QColor stroke READ stroke NOTIFY darkChanged)
    Q_PROPERTY(QColor strokeStrong READ strokeStrong NOTIFY darkChanged)
    Q_PROPERTY(QColor paneStroke READ paneStroke NOTIFY darkChanged)
    Q_PROPERTY(QColor success READ success NOTIFY darkChanged)
    Q_PROPERTY(QColor progress READ progress NOTIFY darkChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY darkChanged)
    Q_PROPERTY(QColor folderBlue READ folderBlue NOTIFY darkChanged)
    // The window background behind the title bar, for the current appearance.
    Q_PROPERTY(QColor titleBarWindowColor READ titleBarWindowColor NOTIFY darkChanged)
    // System colours the views name.
    Q_PROPERTY(QColor systemPurple READ systemPurple CONSTANT)
    Q_PROPERTY(QColor systemPink READ systemPink CONSTANT)
    Q_PROPERTY(QColor systemOrange READ systemOrange CONSTANT)

public:
    enum class Name {
        accent,
        accentSoft,
        ink,
        inkSecondary,
        inkTertiary,
        sidebar,
        titleBar,
        canvas,
        surface,
        stroke,
        strokeStrong,
        paneStroke,
        success,
        progress,
        danger,
        folderBlue
    };

    // The appearance a colour is resolved for. `unknown` stands for an appearance that matches
    // neither of the two names; it resolves like light.
    enum class Appearance { light, dark, unknown };

    explicit AppTheme(QObject* parent = nullptr);

    static QColor resolve(Name name, Appearance appearance);
    // The window background behind the title bar; a fresh value at every call.
    static QColor titleBarColor(Appearance appearance);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    QColor accent() const { return current(Name::accent); }
    QColor accentSoft() const { return current(Name::accentSoft); }
    QColor ink() const { return current(Name::ink); }
    QColor inkSecondary() const { return current(Name::inkSecondary); }
    QColor inkTertiary() const { return current(Name::inkTertiary); }
    QColor sidebar() const { return current(Name::sidebar); }
    QColor titleBar() const { return current(Name::titleBar); }
    QColor canvas() const { return current(Name::canvas); }
    QColor surface() const { return current(Name::surface); }
    QColor stroke() const { return current(Name::stroke); }
    QColor strokeStrong() const { return current(Name::strokeStrong); }
    QColor paneStroke() const { return current(Name::paneStroke); }
    QColor success() const { return current(Name::success); }
    QColor progress() const { return current(Name::progress); }
    QColor danger() const { return current(Name::danger); }
    QColor folderBlue() const { return current(Name::folderBlue); }
    static QColor systemPurple();
    static QColor systemPink();
    static QColor systemOrange();

    QColor titleBarWindowColor() const;

Q_SIGNALS:
    void darkChanged();

private:
    QColor current(Name name) const { return resolve(name, m_dark ? Appearance::dark : Appearance::light); }

    bool m_dark = false;
};
