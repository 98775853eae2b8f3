#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A kelvoran:// request read from its raw text. QUrl lower-cases scheme and host, but
// both are compared case-sensitively here, so they are taken from the text as written.
struct KelvoranUrl {
    // Absent when the text has no authority ("kelvoran:capture") or an empty host.
    std::optional<QString> host;
    // In order; an item written without "=" has no value.
    QList<std::pair<QString, std::optional<QString>>> queryItems;

    // The value of the first item named exactly `key`; absent when that item has no value.
    std::optional<QString> queryValue(const QString& key) const;

    // The scheme of `text` as written, or nothing when the text does not start with one.
    static std::optional<QString> scheme(const QString& text);
    // Reads a URL whose scheme is exactly "kelvoran"; nothing for any other text.
    static std::optional<KelvoranUrl> parse(const QString& text);
};

// The recording package a text names: a file URL or an absolute path whose last component
// has the extension "kelvoranrecording" (case-sensitive). Returns the cleaned local path.
std::optional<QString> recordingPackagePath(const QString& text);
