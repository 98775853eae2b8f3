#pragma once

#include <QList>
#include <QString>

#include <optional>

// Where a finished screenshot goes. Stored by raw value in the "destination" setting and
// given by name in kelvoran://capture?destination=.
class CaptureDestination {
public:
    enum Value { clipboard, editor, library };

    constexpr CaptureDestination(Value value = editor) noexcept : value_(value) {}
    constexpr operator Value() const noexcept { return value_; }

    // Exactly one of the raw values, case-sensitive; anything else is absent.
    static std::optional<CaptureDestination> fromRawValue(const QString& raw);
    static QList<CaptureDestination> allCases();

    // A name that is none of the raw values still stores the screenshot: it goes to the
    // library. Only the name "library" itself asks for a capture folder first; an unknown
    // name leaves a missing folder to the library's own error.
    static CaptureDestination forName(const QString& name);
    static bool asksForCaptureFolder(const QString& name);

    QString rawValue() const;
    QString id() const { return rawValue(); }

private:
    Value value_;
};
