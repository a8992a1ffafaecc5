#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// One element of a RATIONAL or SRATIONAL field. Nothing ties the fields together:
// a fraction is never reduced and a zero denominator stays 0. Stores hold
// Rationals by reference (RationalRef), so a change to a handed-out value shows
// in the store.
class Rational {
public:
    Rational() = default;
    Rational(double numerator, double denominator, bool isSigned)
        : numerator(numerator), denominator(denominator), signed_(isSigned) {}

    // IEEE division: x/0 is an infinity, 0/0 is NaN; never a trap.
    double Value() const { return numerator / denominator; }
    // The quotient with at most two decimals and the user's decimal separator;
    // a whole number has no separator, 0 gives the empty text, an infinite
    // quotient gives "inf"/"-inf" and NaN gives "nan".
    QString StringValue() const;
    // The quotient truncated toward zero and clamped to 32 bits; NaN gives 0.
    int32_t Operator_Convert() const;

    double numerator = 0;
    double denominator = 0;
    bool signed_ = false; // "signed" is a keyword: true for an SRATIONAL element
};

using RationalRef = std::shared_ptr<Rational>;

inline RationalRef makeRational(double numerator, double denominator, bool isSigned = false)
{
    return std::make_shared<Rational>(numerator, denominator, isSigned);
}
