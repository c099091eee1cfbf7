// The engine's start: what it registers with the libraries below it.
#pragma once

namespace lumden::inference {

// Registers the value of a formula word with the analyser (its display of
// e(...) words): the formula made live with the closed empty environment, so
// that only script variables have values, and evaluated. Nothing of the
// evaluation stays in the store; a formula that does not evaluate, or whose
// arithmetic faults, is shown as the analyser's "_Expression".
void install_engine();

}  // namespace lumden::inference
