/*
 * Holds the constant tables from which a generated business takes its partner names, categories,
 * expenses and accounts. Category names recur across the tables as plain text, so a spelling
 * changed in one place has to change in the others. The tables hold only choices and bounds;
 * drawing from them is left to the code that includes them. Being inline, they are one shared
 * object however many source files include the header.
 */
#pragma once

// The names, categories, expenses and accounts a generated business is made of.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "db/records.h"
#include "utils/codes.h"

namespace krestal_bench::plans {

using krestal::Minor;

inline const std::vector<std::string> CYRILLIC_FIRST = {
    "Алфа",   "Бета",   "Витоша",     "Родопи",  "Пирин",    "Стара планина", "Дунав",  "Марица",
    "Тракия", "Балкан", "Черноморие", "Искър",   "Струма",   "Янтра",         "Рила",   "Странджа",
    "Орфей",  "Зора",   "Светлина",   "Изгрев",  "Нова",     "Еко",           "Агро",   "Техно",
    "Мега",   "Елит",   "Прима",      "Юнона",   "Кристал",  "Сигма",         "Омега",  "Лотос",
    "Атлас",  "Хемус",  "Одесос",     "Сердика", "Меркурий", "Славия",        "Звезда", "Перун"};
inline const std::vector<std::string> CYRILLIC_SECOND = {
    "Строй",   "Трейд",  "Консулт", "Логистик", "Инвест",     "Груп",        "Сървиз",   "Транс",
    "Мебел",   "Принт",  "Софт",    "Фуудс",    "Агрикълчър", "Метал",       "Електрик", "Медикал",
    "Текстил", "Дизайн", "Енерджи", "Пласт",    "Хим",        "Дистрибуция", "Маркет",   "Тур",
    "Билд",    "Пак",    "Вет",     "Фарма",    "Експорт",    "Имоти"};
// The doubled entries act as weights: a uniform pick gives ЕООД and ООД 2 chances in 6 each, АД
// and ЕАД 1 in 6 each.
inline const std::vector<std::string> CYRILLIC_FORMS = {"ЕООД", "ЕООД", "ООД", "ООД", "АД", "ЕАД"};
inline const std::vector<std::string> FIRST_NAMES = {
    "Георги",   "Иван",  "Петър",     "Димитър", "Николай", "Мария",  "Елена", "Стоян",
    "Красимир", "Васил", "Десислава", "Тодор",   "Милена",  "Христо", "Ивайло"};
inline const std::vector<std::string> SURNAMES = {"Иванов",  "Петров",     "Георгиев", "Димитров",
                                                  "Николов", "Стоянов",    "Христов",  "Тодоров",
                                                  "Василев", "Костадинов", "Маринов",  "Колев"};
inline const std::vector<std::string> LATIN_FIRST = {
    "Balkan", "Danube", "Rhodope", "Sofia", "Vitosha", "Black Sea", "Thracia", "Pirin",
    "Orion",  "Nova",   "Helios",  "Atlas", "Vega",    "Aurora",    "Delta"};
inline const std::vector<std::string> LATIN_SECOND = {
    "Trade",  "Logistics", "Consulting", "Software", "Solutions", "Systems", "Foods",
    "Invest", "Print",     "Energy",     "Tech",     "Build",     "Pharma",  "Motors"};
inline const std::vector<std::string> LATIN_FORMS = {"Ltd", "EOOD", "OOD", "AD", "Group"};

struct ExtraCategory {
    krestal::ItemType item_type;
    const char* name;
};
// The first three names are also keys of TRADE_DESCRIPTIONS and the last is a category in
// EXPENSE_KINDS; renaming one here alone would part it from its description.
inline constexpr std::array<ExtraCategory, 4> EXTRA_CATEGORIES = {{
    {krestal::ITEM_PURCHASE, "Горива"},
    {krestal::ITEM_PURCHASE, "Наем"},
    {krestal::ITEM_SALE, "Абонаментни услуги"},
    {krestal::ITEM_EXPENSE, "Застраховки"},
}};

// Descriptions of purchases and sales by category name.
inline const std::map<std::string, std::string> TRADE_DESCRIPTIONS = {
    {"Материали", "Доставка на материали"},
    {"Куриерски услуги", "Куриерски услуги"},
    {"Стоки", "Доставка на стоки"},
    {"Външни услуги", "Счетоводно обслужване"},
    {"Софтуер и абонаменти", "Абонамент за софтуер"},
    {"Горива", "Гориво за служебни автомобили"},
    {"Наем", "Наем на офис"},
    {"Продажба на стоки", "Продажба на стоки по договор"},
    {"Продажба на услуги", "Консултантски услуги"},
    {"Други приходи", "Префактуриране на разходи"},
    {"Абонаментни услуги", "Абонамент за поддръжка"},
};

struct ExpenseKind {
    const char* category;
    const char* description;
    bool monthly;           // the description names the document's month
    const char* recipient;  // nullptr: paid without a counterparty
    // Bounds of the amount in minor units, low not above high: the uniform ranges of Random need
    // that order, and its log-scale amount needs low above zero.
    Minor low;
    Minor high;
    // A relative weight, not a percentage: those below add up to 17.5, so in proportion a 3 means
    // about 17 in 100 and the 0.5 about 3.
    double weight;
};
// The monthly descriptions end in "за м." so that the month can follow; the others are complete as
// they stand.
inline const std::vector<ExpenseKind> EXPENSE_KINDS = {
    {"Данъци и ДДС", "ДДС за м.", true, "Национална агенция за приходите", 30000, 1500000, 3},
    {"Осигурителни вноски", "Осигуровки за м.", true, "Национален осигурителен институт", 50000,
     800000, 3},
    {"Вноски по заеми", "Вноска по кредит", false, "Лизинг и Кредит ЕАД", 50000, 500000, 2},
    {"Заплати", "Заплати за м.", true, nullptr, 300000, 2500000, 3},
    {"Банкови такси", "Такса обслужване на сметка", false, nullptr, 300, 6000, 3},
    {"Дарения", "Дарение", false, "Фондация Светъл път", 5000, 100000, 0.5},
    {"Други разходи", "Разход", false, nullptr, 1000, 200000, 2},
    {"Застраховки", "Застраховка на имущество", false, "Застрахователно дружество Сигурност АД",
     10000, 300000, 1},
};
// Has to equal the category text of the salary row above, since only the spelling links them.
inline constexpr const char* SALARIES_CATEGORY = "Заплати";

struct AccountPlan {
    const char* name;
    krestal::AccountType account_type;
    Minor opening;
};
// Listed in the order of the fields of Accounts: main, salaries, deposit, cash desk. The opening
// amounts are in minor units, like the expense bounds.
inline constexpr std::array<AccountPlan, 4> ACCOUNT_PLANS = {{
    {"Разплащателна сметка", krestal::ACCOUNT_BANK, 8'000'000},
    {"Сметка за заплати", krestal::ACCOUNT_BANK, 2'000'000},
    {"Депозитна сметка", krestal::ACCOUNT_BANK, 15'000'000},
    {"Каса", krestal::ACCOUNT_CASH, 300'000},
}};

}  // namespace krestal_bench::plans
