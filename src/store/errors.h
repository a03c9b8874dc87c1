#pragma once

#include "store/json.h"

#include <QString>

#include <stdexcept>

namespace tillora {

// An error whose message is meant for people: screens show it as it is.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message);
    const QString& message() const { return text; }

private:
    QString text;
};

// The data folder or the database file is out of this user's reach: it may
// not read or write them, or their disk takes nothing. Restoring a copy
// cannot help (the restore writes into that very folder), so the start
// screen offers only to close.
class DataOutOfReach : public UserError {
public:
    using UserError::UserError;
};

// A failure of the database itself (SQLite's own message, with its code).
class DbError : public std::runtime_error {
public:
    DbError(int code, const std::string& what) : std::runtime_error(what), sqliteCode(code) {}
    int code() const { return sqliteCode; }

private:
    int sqliteCode;
};

// A refusal raised by a store handler: an HTTP status and a JSON body whose one
// member is the message, under "message" unless another key is given.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const QString& message, const std::string& key = "message");
    int status() const { return code; }
    const Json& body() const { return json; }
    QString message() const;

private:
    int code;
    Json json;
};

} // namespace tillora
