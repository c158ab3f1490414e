// Writing the start inscription onto the tape.
#include "core/start_inscription.h"

#include <cstdint>

#include "core/machine_state.h"
#include "core/turing_error.h"

namespace turing {

// Places a text around the head by splitting it at the first ">" and overwriting the cells on both
// sides. Later ">" characters stay in the right part and are written like any other.
void WriteStartInscription(std::string_view text) {
  std::string_view left;
  std::string_view right = text;
  if (const std::size_t marker = text.find('>'); marker != std::string_view::npos) {
    left = text.substr(0, marker);
    right = text.substr(marker + 1);
  }
  const std::int64_t first =
      static_cast<std::int64_t>(HeadPos) - static_cast<std::int64_t>(left.size());
  const std::int64_t last =
      static_cast<std::int64_t>(HeadPos) + static_cast<std::int64_t>(right.size()) - 1;
  // With the head on 50000, "ab>cd" covers cells 49998 to 50001. Checking both ends before either
  // replace keeps a refused text from being half written.
  if (first < 1 || last > kTapeLength) {
    throw TuringError("Die Startinschrift passt nicht auf das Band: links vom Kopf ist Platz für " +
                      std::to_string(HeadPos - 1) + " Zeichen, ab dem Kopf für " +
                      std::to_string(kTapeLength - HeadPos + 1) + ".");
  }
  Tape.replace(static_cast<std::size_t>(first - 1), left.size(), left);
  Tape.replace(static_cast<std::size_t>(HeadPos - 1), right.size(), right);
}

}  // namespace turing
