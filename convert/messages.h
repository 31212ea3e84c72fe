#pragma once
// The texts the run shows, shared by the window and the runner.
// Windows-1250 bytes.

namespace cc::convert {

// The status at the end of a run that converted every listed table.
inline constexpr char kRunCompleted[] = "Popravljanje zaklju\xE8"
                                        "eno";
// The message of a character map that does not join to ten and ten characters.
inline constexpr char kMapRejected[] = "Napaka v nastavitvi konverzije !";

} // namespace cc::convert
