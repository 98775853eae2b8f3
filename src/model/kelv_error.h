#pragma once

#include <QString>

#include <exception>
#include <string>

// The program's one error type. Its message is a complete sentence meant for the user, so
// it can be shown as it is wherever the error ends up.
class KelvError : public std::exception {
public:
    explicit KelvError(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

    friend bool operator==(const KelvError& a, const KelvError& b) { return a.message_ == b.message_; }

private:
    QString message_;
    std::string utf8_;
};
