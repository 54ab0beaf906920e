#pragma once

class QMenu;
class QWidget;

namespace nocturna {

// The menu behind the "設定" button: folder settings, version information, a
// separator that cannot be chosen, and exit. Each entry's data is the value
// the page acts on.
QMenu* buildMainMenu(QWidget* parent);

}  // namespace nocturna
