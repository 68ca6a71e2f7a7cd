// The names of the "@" functions and the node each one makes.
#pragma once

#include <memory>
#include <string_view>

namespace faldmark {

class TEvalState;
class TExprAtFunc;

// The node of a function name ("@SUM", upper case), without arguments; null
// for a name that is not a function.
std::unique_ptr<TExprAtFunc> MakeFunction(std::string_view upperName, TEvalState& state);

}  // namespace faldmark
