// Chapters: start block: "chapter"; "Intro"; First sentence. ... end block:
// "chapter"; "Intro". Between the two every sentence is recorded into the
// chain Intro instead of being acted on; statements, imperatives and
// questions also get a key in the chapter's tree "Intro_w".
#pragma once

#include "runtime/term.h"

namespace lumden::scripts {

// The chapter start for the clauses [K, Name, First]; the chapter end for
// [K, Name, ...]. Both succeed.
bool chapter_start(const Terms& clauses);
bool chapter_end(const Terms& clauses);
// Records one sentence into the chapter being recorded; false only for a
// chapter start or end, which the commands then carry out.
bool chk_chapt(const Term& sent);
// While a chapter is recorded, a "use chapter" sentence for the chapter
// named by the sentence goes into it.
void ins_chapt(const Term& name_sent);

// The key every keyed chapter entry gets: 1 right-aligned in ten places.
inline constexpr const char* kChapterKey = "         1";

}  // namespace lumden::scripts
