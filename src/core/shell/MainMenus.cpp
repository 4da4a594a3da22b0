/*
 * Holds the menu bar as constant tables and works out the texts that depend on them. mainMenus
 * hands out the tables, and mnemonicProblems walks the same tables with the texts of one language.
 * It passes each menu's items, and then the menu titles, to checkRow, which reads each letter
 * through mnemonicOf. recentMenuText and manualCandidates stand apart from the tables: they only
 * build strings from their arguments.
 */
#include "core/shell/MainMenus.h"

#include "core/lang/MessageTable.h"

#include <QDir>
#include <array>
#include <map>

namespace marvex {

namespace {

using C = MenuCommand;

// command, objectName, text, needs a configuration, connected later, separator before
constexpr std::array kFileItems{
    MenuItem{C::New, "A_New", Msg::MenuNew, false, false, false},
    MenuItem{C::Open, "A_Open", Msg::MenuOpen, false, false, false},
    MenuItem{C::Recent, "M_Recent", Msg::MenuRecent, false, false, false},
    MenuItem{C::Duplicate, "A_Duplicate", Msg::MenuDuplicate, true, true, true},
    MenuItem{C::Rename, "A_Rename", Msg::MenuRename, true, true, false},
    MenuItem{C::Delete, "A_Delete", Msg::MenuDelete, true, true, false},
    MenuItem{C::ExportArchive, "A_Export_Archive", Msg::MenuExportArchive, true, true, true},
    MenuItem{C::ImportArchive, "A_Import_Archive", Msg::MenuImportArchive, false, true, false},
    MenuItem{C::Report, "A_Report", Msg::MenuReport, true, true, true},
    MenuItem{C::Exit, "A_Exit", Msg::MenuExit, false, false, true},
};
constexpr std::array kConfigurationItems{
    MenuItem{C::SetCommunication, "A_Set_Communication", Msg::MenuSetCommunication, true, false, false},
    MenuItem{C::SetAccess, "A_Set_Access", Msg::MenuSetAccess, true, false, false},
    MenuItem{C::ProfibusGsd, "A_Profibus_Gsd", Msg::MenuProfibusGsd, true, false, false},
    MenuItem{C::UpdateDevice, "A_Update_Device", Msg::MenuUpdateDevice, true, false, false},
};
constexpr std::array kToolsItems{
    MenuItem{C::Simulator, "A_Simulator", Msg::MenuSimulator, true, false, false},
    MenuItem{C::ScanSlave, "A_Scan_Slave", Msg::MenuScanSlave, false, true, false},
    MenuItem{C::Options, "A_Options", Msg::MenuOptions, false, false, true},
};
constexpr std::array kHelpItems{
    MenuItem{C::Manual, "A_Manual", Msg::MenuManual, false, false, false},
    MenuItem{C::About, "A_About", Msg::MenuAbout, false, false, false},
};

// Each layout holds a span, not a copy, of its item table; this works because the tables live as
// long as the program.
const std::array kMenus{
    MenuLayout{"M_File", Msg::MenuFile, kFileItems},
    MenuLayout{"M_Configuration", Msg::MenuConfiguration, kConfigurationItems},
    MenuLayout{"M_Tools", Msg::MenuTools, kToolsItems},
    MenuLayout{"M_Help", Msg::MenuHelp, kHelpItems},
};

// The problems of one row of texts reached by Alt and a letter together.
void checkRow(const QStringList& texts, QStringList& problems)
{
    // Maps each letter to the first text that uses it, so a third text with the same letter is
    // again reported against the first.
    std::map<QChar, QString> taken;
    for (const QString& text : texts) {
        const QChar key = mnemonicOf(text);
        if (key.isNull()) {
            problems << QStringLiteral("\"%1\" has no mnemonic").arg(text);
            continue;
        }
        // When the letter is taken, emplace changes nothing and at points to the earlier entry,
        // whose text the message needs.
        const auto [at, added] = taken.emplace(key, text);
        if (!added)
            problems << QStringLiteral("\"%1\" and \"%2\" share the mnemonic %3").arg(at->second, text, key);
    }
}

} // namespace

std::span<const MenuLayout> mainMenus()
{
    return kMenus;
}

QChar mnemonicOf(const QString& text)
{
    // Stopping one short of the end keeps i + 1 in range and ignores a lone '&' at the very end.
    // "Save && &Close" skips the pair and gives 'c'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        // Steps over the second '&' of the pair, which would otherwise be taken as the start of a
        // mnemonic.
        ++i; // "&&" is an ampersand
    }
    return {};
}

QStringList mnemonicProblems(const MessageTable& messages)
{
    QStringList problems;
    QStringList titles;
    for (const MenuLayout& menu : mainMenus()) {
        titles << messages.msg(menu.title);
        QStringList items;
        for (const MenuItem& item : menu.items)
            items << messages.msg(item.text);
        // One call per menu, so items of different menus may share a letter.
        checkRow(items, problems);
    }
    checkRow(titles, problems);
    return problems;
}

QString recentMenuText(int place, const QString& name)
{
    QString shown = name;
    // A single '&' in the name would be read as a mnemonic: "R&D" at place 2 has to become "&2
    // R&&D".
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The name goes in last, so that a "%1" or "%2" inside it is not taken for a placeholder.
    return QStringLiteral("&%1 %2").arg(place).arg(shown);
}

QStringList manualCandidates(const QString& programFolder)
{
    const QDir program(programFolder);
    // cleanPath resolves the ".." in the text of the path: "/opt/marvex/bin" gives
    // "/opt/marvex/share/doc/marvex". Nothing here checks that the folder or the files exist.
    const QString installed = QDir::cleanPath(program.filePath(QStringLiteral("../share/doc/marvex")));
    QStringList candidates;
    for (const QString& folder : {QDir::cleanPath(programFolder), installed})
        for (const char* name : {"README.html", "README.md"})
            candidates << QDir(folder).filePath(QLatin1String(name));
    return candidates;
}

} // namespace marvex
