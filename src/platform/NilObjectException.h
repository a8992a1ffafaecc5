#pragma once

#include <stdexcept>

// Raised where an operation is handed no object (a none file reference).
class NilObjectException : public std::runtime_error {
public:
    explicit NilObjectException(const char *where) : std::runtime_error(std::string("nil object: ") + where) {}
};
