#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The address of the local model server, kept in the setting `localAIEndpoint`. Recognized
// text must not leave this computer, so only loopback addresses are ever contacted.
namespace LocalAIEndpoint {

inline const QString settingKey = QStringLiteral("localAIEndpoint");
inline const QString defaultAddress = QStringLiteral("http://127.0.0.1:8080/v1");

// The sentence shown when the address points elsewhere.
QString notLoopbackMessage();

// The base URL (".../v1") when `address` is an http(s) URL with a host; otherwise absent.
std::optional<QUrl> parse(const QString& address);
// Absent when `address` may be stored; otherwise the sentence that refuses it. Host names
// are judged once resolved, when they are used.
std::optional<QString> problem(const QString& address);
// True only when every address is 127.0.0.0/8 or ::1 (and there is at least one).
bool allLoopback(const QList<QHostAddress>& addresses);
// The address to connect to: IPv4 loopback first, so "localhost" reaches servers that
// listen on 127.0.0.1 only.
QHostAddress preferred(const QList<QHostAddress>& addresses);

} // namespace LocalAIEndpoint
