#pragma once

#include <QTranslator>

namespace nocturna {

// Qt's own texts (dialog buttons, the folder dialog) in Japanese, like the
// window's: from translations/ beside the program, where the Windows
// installation puts Qt's catalogue, else from Qt's installation. Returns the
// installed translator, owned by the application, or null when there is no
// catalogue and the texts stay in English.
QTranslator* useJapaneseQtTexts();

}  // namespace nocturna
