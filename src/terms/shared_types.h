// The closed types that several subsystems share: database selectors and
// places, stream names, knowledge-base entries, record terms and the live
// terms of the proof. The sentence-side types are declared with them.
#pragma once

namespace lumden {

// Declares every shared closed type once; safe to call any number of times.
void declare_shared_types();

}  // namespace lumden
