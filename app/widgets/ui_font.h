#pragma once

namespace nocturna {

// Puts a family that draws both Japanese and Latin text at the front of the
// application font, when one of the preferred families is installed. The
// window's texts are Japanese: with a Latin-only default family each one
// would first be looked up in that family and then in the fallback fonts,
// which keeps both faces and the fallback search in the process's memory. Call it
// before the first widget is created; widgets copy the font when made.
void useJapaneseUiFont();

}  // namespace nocturna
