// The start inscription: text written onto the freshly reset tape around the head.
#pragma once

#include <string_view>

namespace turing {

// Writes the 8-bit text onto consecutive cells. The first ">" marks the head: the character
// after it stands on the head's cell, those before it to its left; without a ">" the first
// character stands under the head. The ">" itself is not written. A text that does not fit on
// the tape is refused whole with a TuringError and nothing is written. Moves no head.
void WriteStartInscription(std::string_view text);

}  // namespace turing
