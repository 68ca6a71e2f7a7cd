/*
 * Builds the state's one parser, bound to this state, and owns it.
 */
#include "expr/evalstate.h"

#include "expr/parse.h"

namespace faldmark {

TEvalState::TEvalState() : parser_(std::make_unique<TParser>(*this)) {}

TEvalState::~TEvalState() = default;

}  // namespace faldmark
