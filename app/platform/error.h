// Failures inside the program are exceptions carrying a message the user can
// read.  Handlers that can go on catch them and report through ReportError.
#pragma once

#include <QString>
#include <stdexcept>

namespace faldmark {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// The settings store's failures: a value of another type than the one read,
// an unreadable or unwritable registry file.
class RegistryError : public Error {
public:
    using Error::Error;
};

// A text that is not a date, time or number in the formats asked for.
class ConvertError : public Error {
public:
    using Error::Error;
};

}  // namespace faldmark
