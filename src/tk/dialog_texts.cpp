/*
 * Pairs Tk's English source texts with Bulgarian ones, stores them in Tcl's message catalogue,
 * then switches the interpreter's locale to use them.
 */
#include "tk/dialog_texts.h"

#include <utility>

namespace krestal::tk {

namespace {

// Tk's message catalogue keys (its English texts) and our texts for them.
constexpr std::pair<const char*, const char*> DIALOG_TEXTS[] = {
    {"&OK", "&Добре"},
    {"&Yes", "&Да"},
    {"&No", "&Не"},
    {"&Cancel", "&Отказ"},
    {"Cancel", "Отказ"},
    {"&Open", "&Отвори"},
    {"&Save", "&Запиши"},
    {"Open", "Отваряне"},
    {"Save As", "Запис като"},
    {"&Directory:", "&Папка:"},
    {"File &name:", "&Име на файла:"},
    {"File &names:", "&Имена на файловете:"},
    {"Files of &type:", "&Тип на файловете:"},
    {"&Selection:", "&Избор:"},
    {"Show &Hidden Files and Directories", "Показване на &скритите файлове и папки"},
    {"Show &Hidden Directories", "Показване на &скритите папки"},
    {"File \"%1$s\" already exists.\nDo you want to overwrite it?",
     "Файлът „%1$s“ вече съществува.\nДа бъде ли заменен?"},
    {"File \"%1$s\"  does not exist.", "Файлът „%1$s“ не съществува."},
    {"Directory \"%1$s\" does not exist.", "Папката „%1$s“ не съществува."},
    {"Invalid file name \"%1$s\".", "Невалидно име на файл „%1$s“."},
    {"Cannot change to the directory \"%1$s\".\nPermission denied.",
     "Папката „%1$s“ не може да бъде отворена.\nДостъпът е отказан."},
};

}  // namespace

// A key must match Tk's text exactly, down to the two spaces before "does not exist."; without a
// match the English text shows.
void use_bulgarian_dialog_texts(Interp& interp) {
    // The ::msgcat commands below exist only once this package is loaded.
    interp.call({"package", "require", "msgcat"});
    // The list quoting keeps a text such as "Save As" one word when namespace eval runs it as a
    // script.
    for (const auto& [english, bulgarian] : DIALOG_TEXTS) {
        // Tk looks its texts up in its own namespace.
        interp.call({"namespace", "eval", "::tk",
                     Obj::list({"::msgcat::mcset", "bg", english, bulgarian})});
    }
    // Selects the "bg" entries whatever language the system uses.
    interp.call({"::msgcat::mclocale", "bg"});
}

}  // namespace krestal::tk
