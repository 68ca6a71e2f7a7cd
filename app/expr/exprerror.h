// Failures of the expression language that stop an evaluation or a parse:
// range errors, a counter that turns negative, a property that is not a
// number, a table series of a series the site does not have.
#pragma once

#include <stdexcept>
#include <string>

namespace faldmark {

class EExprError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace faldmark
