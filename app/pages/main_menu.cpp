/*
 * Builds the main menu and fixes the heights of its entries. buildMainMenu gives the menu a
 * MenuEntryStyle, and addEntry pairs each label with the value stored as the action's data. The
 * style recognises the separator by its label text, so label and style must use the same constant.
 */
#include "app/pages/main_menu.h"

#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "app/widgets/app_texts.h"

namespace nocturna {
namespace {

constexpr int entryHeight = 24;
constexpr int separatorHeight = 10;

// Gives the entries their fixed heights: the toolkit sizes menu entries from
// their font alone.
class MenuEntryStyle final : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
        // Other contents keep the base style's size; for menu items only the height is replaced,
        // 10 for the separator and 24 otherwise.
        if (type == CT_MenuItem) {
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            size.setHeight(item && item->text == texts::menuSeparator ? separatorHeight : entryHeight);
        }
        return size;
    }
};

void addEntry(QMenu* menu, const QString& label, const QString& value, int pixelSize, bool enabled) {
    QAction* action = menu->addAction(label);
    action->setData(value);
    action->setEnabled(enabled);
    QFont font = menu->font();
    font.setPixelSize(pixelSize);
    action->setFont(font);
}

}  // namespace

QMenu* buildMainMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mainMenu"));
    auto* style = new MenuEntryStyle;
    // setStyle takes no ownership, so the menu is made the style's parent and deletes it.
    style->setParent(menu);
    menu->setStyle(style);
    addEntry(menu, texts::menuFolderSettings, texts::menuFolderSettings, 12, true);
    addEntry(menu, texts::menuVersion, texts::menuVersion, 12, true);
    addEntry(menu, texts::menuSeparator, texts::menuSeparatorValue, 10, false);
    addEntry(menu, texts::menuExit, texts::menuExit, 12, true);
    return menu;
}

}  // namespace nocturna
