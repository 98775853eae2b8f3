#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>
#include <string>

// One of the privacy permissions capturing needs, thrown when the system refuses access.
// Its message tells the user the step that gives the access on this system.
class CapturePermission : public std::exception {
public:
    enum Case { screenRecording, camera, microphone };

    CapturePermission(Case value); // NOLINT: a permission is its case
    static std::optional<CapturePermission> fromRawValue(const QString& rawValue);
    static QList<CapturePermission> allCases();

    Case value() const { return value_; }
    QString rawValue() const;
    QString title() const;
    QString settingsAnchor() const;
    QString errorDescription() const;
    const char* what() const noexcept override { return utf8_.c_str(); }

    // The program's name as the user sees it: the display name, else the application name,
    // else "Kelvoran".
    static QString applicationName(const QString& displayName, const QString& bundleName);
    // The message with a given program name.
    QString message(const QString& name) const;

    // Opens the system's settings for this permission through `open`, newer form of the
    // address first; whether one opened.
    using UrlOpener = std::function<bool(const QUrl&)>;
    bool openSystemSettings(const UrlOpener& open) const;
    bool openSystemSettings() const;

    friend bool operator==(const CapturePermission& a, const CapturePermission& b) { return a.value_ == b.value_; }
    friend size_t qHash(const CapturePermission& p, size_t seed = 0) { return qHash(int(p.value_), seed); }

private:
    Case value_;
    std::string utf8_;
};
