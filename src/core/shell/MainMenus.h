#pragma once
// The menus of the main window: which commands each menu holds, in order, with their texts
// and whether they need an open configuration. The window builds its menus from this table,
// and the check of the mnemonics reads the same table in every language.
#include "core/lang/MessageIds.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <span>

namespace marvex {

class MessageTable;

enum class MenuCommand {
    New,
    Open,
    Recent, // the submenu of the configurations opened last
    Duplicate,
    Rename,
    Delete,
    ExportArchive,
    ImportArchive,
    Report,
    Exit,
    SetCommunication,
    SetAccess,
    ProfibusGsd,
    UpdateDevice,
    Simulator,
    Options,
    ScanSlave,
    Manual,
    About,
};

struct MenuItem {
    MenuCommand command;
    const char* objectName; // A_New, ...; M_Recent for the submenu
    Msg text;
    bool needsConfiguration;
    // A command that a feature connects later (TFMarvexeFirmWare::connectMenuCommand): hidden
    // and disabled until then.
    bool connectedLater;
    bool separatorBefore;
};

struct MenuLayout {
    const char* objectName; // M_File, ...
    Msg title;
    std::span<const MenuItem> items;
};

// The menus of the menu bar, from left to right.
std::span<const MenuLayout> mainMenus();

// The mnemonic of a menu text: the character after a single '&' (lower case), "&&" being a
// plain ampersand; a null QChar when there is none.
QChar mnemonicOf(const QString& text);

// What is wrong with the mnemonics in the table's language: a text without one, or two texts
// of the menu bar or of one menu with the same one. Each problem names the texts; empty when
// Alt and a letter reach every menu and every item.
QStringList mnemonicProblems(const MessageTable& messages);

// The menu text of a recent configuration: its place 1 to 9 as the mnemonic, the name with
// its ampersands shown as they are.
QString recentMenuText(int place, const QString& name);

// Where the manual shipped with the program may lie, in the order looked at: README.html
// before README.md, beside the program (a portable folder, the build folder), then in
// PREFIX/share/doc/marvex of a program installed in PREFIX/bin.
QStringList manualCandidates(const QString& programFolder);

} // namespace marvex
