/*
 * Matches bank statement lines with open documents and with movements already booked, and gives
 * each wanted line one proposal with its reason. The constructor sorts the open items and indexes
 * them, the counterparties and the unlinked movements; propose_all then runs matching passes from
 * the strongest evidence to the weakest, each over the lines still unanswered. The passes share
 * two records of what is used up: remaining_, the unpaid part of each open item, and
 * taken_movements_. Neither is reset, so a second propose_all on the same matcher sees only what
 * the first one left. Nothing is written to the books here; the result is only proposals.
 */
#include "statements/statement_matching.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

#include "statements/match_keys.h"
#include "utils/codes.h"
#include "utils/money.h"
#include "utils/oldest_first.h"
#include "utils/text.h"

namespace krestal {

namespace {

// Money in can pay only sales, money out only items that are not sales. Each search for items goes
// through this test, so an incoming line never takes a purchase that happens to bear the number it
// names.
bool settles_in(ItemType item_type, bool incoming) {
    return incoming ? item_type == ITEM_SALE : item_type != ITEM_SALE;
}

// Joins the numbers with ", " for the reason shown to the user. An item without a number would
// leave an empty place, but the callers pass only items found by their number.
std::string numbers_of(const std::vector<std::size_t>& items,
                       const std::vector<CashItemView>& open_items) {
    std::string numbers;
    for (std::size_t index : items) {
        if (!numbers.empty()) numbers += ", ";
        numbers += open_items[index].document_number.value_or("");
    }
    return numbers;
}

// The words of a line that may be document numbers: in what it says, and in
// the payer's reference, which may be all that names the document.
std::vector<std::string> numbers_named_by(const StatementLine& line) {
    // The same number may come from both places and is then listed twice; named_items removes the
    // repeats.
    std::vector<std::string> numbers = document_number_candidates(line_text(line));
    for (std::string& number : document_number_candidates(line.end_to_end_reference)) {
        numbers.push_back(std::move(number));
    }
    return numbers;
}

// Who names the documents to the user: the line's text, or else the payer's
// reference alone.
std::string naming_part(const StatementLine& line, const std::vector<std::size_t>& items,
                        const std::vector<CashItemView>& open_items) {
    const std::vector<std::string> in_text = document_number_candidates(line_text(line));
    for (std::size_t index : items) {
        // Compared by key and not as written, because the candidates are matched against the same
        // keys in items_by_number_. One document found in the text is enough to credit the text
        // with the naming.
        const std::string key = document_number_key(open_items[index].document_number.value_or(""));
        if (std::find(in_text.begin(), in_text.end(), key) != in_text.end()) return "Основанието";
    }
    return "Референцията на плащането";
}

// Joins day, direction and sum into one map key: 120.00 received on 2024-03-05 gives
// "2024-03-05+12000", the same sum paid out "2024-03-05-12000". Lines and booked movements must
// both build it here, or they would not meet in movements_by_key_.
std::string movement_key(std::string_view date, bool incoming, Minor amount) {
    return std::string(date) + (incoming ? "+" : "-") + std::to_string(amount);
}

}  // namespace

StatementMatcher::StatementMatcher(MatchBook book) : book_(std::move(book)) {
    std::vector<CashItemView>& items = book_.open_items;
    // Must come before the indexing below. Positions in this vector serve as item handles in
    // remaining_, items_by_number_ and items_by_counterparty_, so reordering it later would break
    // them all. It also makes a smaller position mean an older item, which named_items and
    // open_items_of rely on.
    sort_oldest_first(items);
    remaining_.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        remaining_.push_back(items[index].remaining_minor);
        // Several items may share a number, such as a sale and a purchase or the documents of two
        // suppliers, so a key holds a list. Items with no number or no counterparty are simply
        // left out of that index.
        if (has_text(items[index].document_number)) {
            items_by_number_[document_number_key(*items[index].document_number)].push_back(index);
        }
        if (items[index].counterparty_id) {
            items_by_counterparty_[*items[index].counterparty_id].push_back(index);
        }
    }
    // The names have to be indexed before the movements are read below, since
    // counterparties_named_in searches counterparty_by_name_.
    for (const Counterparty& counterparty : book_.counterparties) {
        if (has_text(counterparty.iban))
            counterparty_by_iban_.emplace(*counterparty.iban, counterparty.id);
        counterparty_by_name_.emplace(name_key(counterparty.name), counterparty.id);
    }
    // Whose each movement is: the parties of the items it settles, else the
    // counterparties its text names; nobody's known when neither says.
    const std::vector<UnlinkedMovement>& movements = book_.history.unlinked_movements;
    // taken_movements_ and movement_parties_ run parallel to the movements of the history: the
    // same index means the same movement in all three.
    taken_movements_.assign(movements.size(), false);
    for (std::size_t index = 0; index < movements.size(); ++index) {
        const UnlinkedMovement& movement = movements[index];
        movement_parties_.push_back(movement.counterparty_ids.empty()
                                        ? counterparties_named_in(movement.description)
                                        : movement.counterparty_ids);
        movements_by_key_[movement_key(movement.transaction_date, movement.incoming,
                                       movement.amount_minor)]
            .push_back(index);
    }
}

// The counterparty side is tried first, by IBAN and by name, and the other side only for a
// reversal. On an ordinary line the other side is not consulted, so it cannot decide whose line it
// is.
std::optional<Id> StatementMatcher::counterparty_of(const StatementLine& line) const {
    if (auto found = counterparty_named(line.counterparty_iban, line.counterparty_name)) {
        return found;
    }
    if (line.reversal) return counterparty_named(line.other_side_iban, line.other_side_name);
    return std::nullopt;
}

std::optional<Id> StatementMatcher::counterparty_named(const std::string& iban,
                                                       const std::string& name) const {
    // The IBAN outranks the name. One that the books do not know is no dead end: the search goes
    // on by name, so a party paying from a new account is still recognised.
    if (!iban.empty()) {
        if (auto found = counterparty_by_iban_.find(iban); found != counterparty_by_iban_.end()) {
            return found->second;
        }
    }
    // A blank name is not looked up, as its key could meet a counterparty whose own name gives an
    // empty key.
    if (!trim(name).empty()) {
        if (auto found = counterparty_by_name_.find(name_key(name));
            found != counterparty_by_name_.end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

namespace {

// The lines to match, in an order of their own rather than the file's: by
// day, larger sums first, then by what they say. Lines that differ in none
// of these are the same to the books, whichever goes first.
std::vector<std::size_t> canonical_order(const std::vector<StatementLine>& lines,
                                         const std::vector<bool>& wanted) {
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (wanted[index]) order.push_back(index);
    }
    // The tie holds references into `lines`, which outlives the sort, so no text is copied for a
    // comparison.
    const auto said = [&](std::size_t index) {
        const StatementLine& line = lines[index];
        return std::tie(line.booking_date, line.credit, line.counterparty_name,
                        line.counterparty_iban, line.remittance, line.structured_reference,
                        line.additional_text, line.end_to_end_reference, line.bank_reference);
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        // The order decides who gets a document when two lines could take it. With lines of 50.00
        // and 80.00 on one day the 80.00 chooses first, and the next day's lines come after both,
        // however the bank arranged the file.
        if (lines[left].booking_date != lines[right].booking_date) {
            return lines[left].booking_date < lines[right].booking_date;
        }
        if (lines[left].amount_minor != lines[right].amount_minor) {
            return lines[left].amount_minor > lines[right].amount_minor;
        }
        return said(left) < said(right);
    });
    return order;
}

}  // namespace

// `wanted` must have an entry for each line, and the result has one proposal per line at the same
// index. Lines that are not wanted keep a default proposal and use up no document or movement.
std::vector<LineProposal> StatementMatcher::propose_all(const std::vector<StatementLine>& lines,
                                                        const std::vector<bool>& wanted) {
    std::vector<std::optional<Id>> counterparties;
    for (const StatementLine& line : lines) counterparties.push_back(counterparty_of(line));
    // What the file says must not be matched is left to the user.
    std::vector<bool> matched = wanted;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (!lines[index].unmatched_reason.empty()) matched[index] = false;
    }
    const std::vector<std::size_t> order = canonical_order(lines, matched);
    std::vector<std::optional<LineProposal>> proposals(lines.size());
    using Pass =
        std::optional<LineProposal> (StatementMatcher::*)(const StatementLine&, std::optional<Id>);
    // Each pass goes over all the lines before the next begins, and a line that has a proposal is
    // not asked again. If two lines of 100.00 come from one party and only the second names its
    // document of 100.00, the second gets it in a naming pass; going line by line, the first would
    // have taken it on the sum alone.
    const auto run = [&](std::initializer_list<Pass> passes) {
        for (const Pass pass : passes) {
            for (std::size_t index : order) {
                if (!proposals[index])
                    proposals[index] = (this->*pass)(lines[index], counterparties[index]);
            }
        }
    };
    run({&StatementMatcher::by_own_named_total, &StatementMatcher::by_named_total,
         &StatementMatcher::by_named_of_counterparty});
    // Placed after the passes that rest on a named document and before those that rest on the
    // counterparty alone. Run later, a payment already booked would first be given another open
    // document of the same party.
    link_own_movements(lines, order, counterparties, proposals);
    run({&StatementMatcher::by_counterparty_sum, &StatementMatcher::by_counterparty_oldest});
    // Last of the passes, because a movement of unknown party is the weakest evidence: only lines
    // that found no document and no movement of their own compete for it.
    link_anyones_movements(lines, order, counterparties, proposals);
    std::vector<LineProposal> result(lines.size());
    for (std::size_t index : order) {
        if (proposals[index]) {
            result[index] = std::move(*proposals[index]);
        } else if (auto transfer = by_own_account(lines[index])) {
            result[index] = std::move(*transfer);
        } else {
            // why_nothing reads remaining_ as the passes left it, so it has to be asked after they
            // have all run.
            result[index].counterparty_id = counterparties[index];
            result[index].reason = why_nothing(lines[index], counterparties[index]);
        }
    }
    // These lines were kept out of `order`, so their results are still untouched. They get the
    // recognised counterparty and the file's own reason, and no proposal to settle or link.
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (!wanted[index] || lines[index].unmatched_reason.empty()) continue;
        result[index].counterparty_id = counterparties[index];
        result[index].reason = lines[index].unmatched_reason;
    }
    return result;
}

// Why a line gets no proposal, as far as the books can tell.
std::string StatementMatcher::why_nothing(const StatementLine& line,
                                          std::optional<Id> counterparty) const {
    if (!counterparty) return "Няма открит документ, който да отговаря на реда.";
    // `any` tells that the party has items this direction could pay, `open` that one of them still
    // has something left. If so, the last message applies: with 30.00 and 20.00 open, a line of
    // 60.00 cannot be placed whole, and by_counterparty_oldest has already given it up.
    bool any = false;
    bool open = false;
    if (auto found = items_by_counterparty_.find(*counterparty);
        found != items_by_counterparty_.end()) {
        for (std::size_t index : found->second) {
            if (!settles_in(book_.open_items[index].item_type, line.credit)) continue;
            any = true;
            open = open || remaining_[index] > 0;
        }
    }
    if (!any) {
        return "Контрагентът е разпознат, но няма открити документи, които този ред да плаща.";
    }
    if (!open) {
        return "Контрагентът е разпознат, но откритите му документи са предложени за други "
               "редове от извлечението.";
    }
    return "Контрагентът е разпознат, но откритите му документи не отговарят на сумата.";
}

// Whether a movement of known parties may be the line's: a movement that
// settles items is of those items' parties, every one of which must be the
// line's; one whose text names counterparties must name the line's.
bool StatementMatcher::may_be_of(const UnlinkedMovement& movement, const std::vector<Id>& parties,
                                 std::optional<Id> counterparty) const {
    // An unknown counterparty equals no party, so such a line fails both tests for a movement with
    // known parties.
    const auto is_line_party = [&](Id party) { return counterparty == party; };
    // A movement settling items of parties 7 and 9 is not a line of party 7, as part of its money
    // is another's. A movement whose text merely names 7 and 9 may be, since a text can mention
    // more than the payer. `parties` must not be empty: all_of would then be true.
    if (!movement.counterparty_ids.empty()) {
        return std::all_of(parties.begin(), parties.end(), is_line_party);
    }
    return std::any_of(parties.begin(), parties.end(), is_line_party);
}

// The counterparties whose whole names stand among the words of a text.
std::vector<Id> StatementMatcher::counterparties_named_in(std::string_view text) const {
    std::vector<Id> named;
    // The spaces at both ends let whole words be found at the edges too: " nova " stands in " nova
    // trade " but not in " novastroy ". A text with an empty key leaves just the two spaces, which
    // the next line turns away.
    const std::string words = " " + name_key(text) + " ";
    if (words.size() <= 2) return named;
    for (const auto& [name, id] : counterparty_by_name_) {
        if (!name.empty() && words.find(" " + name + " ") != std::string::npos) {
            named.push_back(id);
        }
    }
    return named;
}

// The lines still waiting, by date, direction and amount.
std::map<std::string, std::vector<std::size_t>> StatementMatcher::waiting_by_key(
    const std::vector<StatementLine>& lines, const std::vector<std::size_t>& order,
    const std::vector<std::optional<LineProposal>>& proposals) const {
    // A snapshot: the callers fill `proposals` while they go through it, and the groups do not
    // change under them. Within a group the lines keep the canonical order.
    std::map<std::string, std::vector<std::size_t>> waiting;
    for (std::size_t index : order) {
        if (proposals[index]) continue;
        const StatementLine& line = lines[index];
        waiting[movement_key(line.booking_date, line.credit, line.amount_minor)].push_back(index);
    }
    return waiting;
}

// Marks the movement as used at once, so it is to be called only when the proposal is really
// given. It leaves remaining_ alone, since linking to a booked movement settles no further
// document.
LineProposal StatementMatcher::take_movement(std::size_t movement, std::optional<Id> counterparty) {
    taken_movements_[movement] = true;
    LineProposal proposal;
    proposal.kind = ProposalKind::existing;
    proposal.existing_transaction_id = book_.history.unlinked_movements[movement].id;
    proposal.counterparty_id = counterparty;
    proposal.reason =
        "Движение със същата дата и сума вече е записано; редът само се свързва с него.";
    return proposal;
}

// A movement of a known party is that party's line of the same day and sum:
// proposing another of the party's documents for it would book the money twice.
void StatementMatcher::link_own_movements(const std::vector<StatementLine>& lines,
                                          const std::vector<std::size_t>& order,
                                          const std::vector<std::optional<Id>>& counterparties,
                                          std::vector<std::optional<LineProposal>>& proposals) {
    for (const auto& [key, waiting] : waiting_by_key(lines, order, proposals)) {
        const auto found = movements_by_key_.find(key);
        if (found == movements_by_key_.end()) continue;
        for (std::size_t line : waiting) {
            // A line of unknown party cannot claim a party's movement; it stays for the later
            // passes.
            if (!counterparties[line]) continue;
            for (std::size_t movement : found->second) {
                // Each movement serves one line. If a party paid the same sum twice in a day and
                // only one payment is booked, the first line is linked and the second goes on to
                // the document passes.
                if (taken_movements_[movement] || movement_parties_[movement].empty() ||
                    !may_be_of(book_.history.unlinked_movements[movement],
                               movement_parties_[movement], counterparties[line])) {
                    continue;
                }
                proposals[line] = take_movement(movement, counterparties[line]);
                break;
            }
        }
    }
}

// A movement of nobody known may be any line's: it is linked only when there
// are enough of them for every line that is left of that day and sum.
void StatementMatcher::link_anyones_movements(const std::vector<StatementLine>& lines,
                                              const std::vector<std::size_t>& order,
                                              const std::vector<std::optional<Id>>& counterparties,
                                              std::vector<std::optional<LineProposal>>& proposals) {
    for (const auto& [key, takers] : waiting_by_key(lines, order, proposals)) {
        const auto found = movements_by_key_.find(key);
        if (found == movements_by_key_.end()) continue;
        std::vector<std::size_t> anyones;
        for (std::size_t movement : found->second) {
            if (!taken_movements_[movement] && movement_parties_[movement].empty()) {
                anyones.push_back(movement);
            }
        }
        if (anyones.empty()) continue;
        // Two lines and three such movements: both lines are linked, in order, and one movement
        // stays free. Three lines and two movements: none is linked, because nothing tells which
        // line is the unbooked one.
        if (takers.size() <= anyones.size()) {
            for (std::size_t index = 0; index < takers.size(); ++index) {
                proposals[takers[index]] =
                    take_movement(anyones[index], counterparties[takers[index]]);
            }
            continue;
        }
        // The line gets a proposal that links nothing and only explains the doubt. As its slot is
        // now filled, propose_all tries neither a transfer nor why_nothing for it, and the warning
        // of a double booking reaches the user.
        for (std::size_t line : takers) {
            LineProposal none;
            none.counterparty_id = counterparties[line];
            none.reason =
                "Движение със същата дата и сума вече е записано, но на него отговарят няколко "
                "реда. Ако този ред е същото движение, изберете „Пропусни“.";
            proposals[line] = std::move(none);
        }
    }
}

std::vector<std::size_t> StatementMatcher::named_items(const StatementLine& line) const {
    std::vector<std::size_t> named;
    for (const std::string& candidate : numbers_named_by(line)) {
        auto found = items_by_number_.find(candidate);
        if (found == items_by_number_.end()) continue;
        for (std::size_t index : found->second) {
            // Items already used up by earlier lines are passed over, so the answer changes from
            // pass to pass and must be asked for afresh each time.
            if (remaining_[index] > 0 &&
                settles_in(book_.open_items[index].item_type, line.credit)) {
                named.push_back(index);
            }
        }
    }
    std::sort(named.begin(), named.end());  // the items are indexed oldest due first
    // Without this a document named both in the text and in the payer's reference would count
    // twice in by_named_total, and its exact sum would not be recognised.
    named.erase(std::unique(named.begin(), named.end()), named.end());
    return named;
}

std::vector<std::size_t> StatementMatcher::open_items_of(Id counterparty, bool incoming) const {
    std::vector<std::size_t> open;
    auto found = items_by_counterparty_.find(counterparty);
    if (found == items_by_counterparty_.end()) return open;
    // The index was filled in sorted order, so the items come out oldest due first without another
    // sort.
    for (std::size_t index : found->second) {
        if (remaining_[index] > 0 && settles_in(book_.open_items[index].item_type, incoming)) {
            open.push_back(index);
        }
    }
    return open;
}

// All or nothing: the amount must fit whole into the items, or the result is empty and remaining_
// is unchanged. With 50.00 and 30.00 left, 60.00 takes 50.00 and 10.00 and leaves 0.00 and 20.00;
// 90.00 would have 10.00 over and takes nothing. The last item reached may be paid in part.
std::vector<std::pair<Id, Minor>> StatementMatcher::take_in_order(
    const std::vector<std::size_t>& items, Minor amount) {
    std::vector<OpenAmount> open;
    std::unordered_map<Id, std::size_t> index_of;
    for (std::size_t index : items) {
        const CashItemView& item = book_.open_items[index];
        open.push_back({item.id, item.due_date, remaining_[index]});
        // The distribution answers with item ids, while remaining_ goes by position; this map
        // leads back from one to the other.
        index_of.emplace(item.id, index);
    }
    Distribution distribution = spread_in_order(open, amount);
    if (distribution.left_minor > 0) return {};
    // From here the sums are reserved for this line, so a caller that gets allocations has to
    // return them in a proposal.
    for (const auto& [id, taken] : distribution.allocations) remaining_[index_of.at(id)] -= taken;
    return distribution.allocations;
}

// Only wraps allocations that take_in_order has already subtracted; it reserves nothing itself.
LineProposal StatementMatcher::settle(std::vector<std::pair<Id, Minor>> allocations,
                                      std::optional<Id> counterparty, std::string reason) {
    LineProposal proposal;
    proposal.kind = ProposalKind::settlement;
    proposal.allocations = std::move(allocations);
    proposal.counterparty_id = counterparty;
    proposal.reason = std::move(reason);
    return proposal;
}

// The documents a line names, of its own counterparty, with their exact sum:
// before any other line may take them by number alone.
std::optional<LineProposal> StatementMatcher::by_own_named_total(const StatementLine& line,
                                                                 std::optional<Id> counterparty) {
    if (!counterparty) return std::nullopt;
    const std::vector<std::size_t> named = named_items(line);
    // One named document of another party puts the line off to the next pass. When nothing is
    // named this is true as well, and by_named_total then gives no proposal.
    const bool own = std::all_of(named.begin(), named.end(), [&](std::size_t index) {
        return book_.open_items[index].counterparty_id == counterparty;
    });
    if (!own) return std::nullopt;
    return by_named_total(line, counterparty);
}

// The only document pass that works for a line of unknown party: the numbers and the exact sum
// together are enough. Documents with 70.00 and 50.00 left need a line of exactly 120.00; a part
// payment is left to by_named_of_counterparty.
std::optional<LineProposal> StatementMatcher::by_named_total(const StatementLine& line,
                                                             std::optional<Id> counterparty) {
    const std::vector<std::size_t> named = named_items(line);
    if (named.empty()) return std::nullopt;
    const Minor total =
        std::accumulate(named.begin(), named.end(), Minor{0},
                        [&](Minor sum, std::size_t index) { return sum + remaining_[index]; });
    if (total != line.amount_minor) return std::nullopt;
    const std::string numbers = numbers_of(named, book_.open_items);
    // When the line's party is unknown, the party of the oldest named document stands in for it. A
    // known party is kept even if the documents are another's.
    const std::optional<Id> owner = book_.open_items[named.front()].counterparty_id;
    // The amount equals the sum of the remainders, so take_in_order cannot come back empty here.
    return settle(take_in_order(named, line.amount_minor), counterparty ? counterparty : owner,
                  naming_part(line, named, book_.open_items) + " посочва документ № " + numbers +
                      " и сумата е равна на остатъка.");
}

std::optional<LineProposal> StatementMatcher::by_named_of_counterparty(
    const StatementLine& line, std::optional<Id> counterparty) {
    if (!counterparty) return std::nullopt;
    const std::vector<std::size_t> named = named_items(line);
    std::vector<std::size_t> own;
    // A number is not unique across parties. If two of them have a document 15, by_named_total
    // adds both remainders together; here only the one of the line's own party counts.
    for (std::size_t index : named) {
        if (book_.open_items[index].counterparty_id == counterparty) own.push_back(index);
    }
    if (own.empty()) return std::nullopt;
    // The named documents first, then the counterparty's others, oldest due first.
    std::vector<std::size_t> order = own;
    // Money beyond the named documents goes to the party's others: a line of 60.00 naming a
    // document of 40.00 pays it whole and puts 20.00 on the oldest other one. The named ones are
    // skipped here, as listing one twice would offer its remainder twice.
    for (std::size_t index : open_items_of(*counterparty, line.credit)) {
        if (std::find(own.begin(), own.end(), index) == own.end()) order.push_back(index);
    }
    auto allocations = take_in_order(order, line.amount_minor);
    if (allocations.empty()) return std::nullopt;
    return settle(std::move(allocations), counterparty,
                  naming_part(line, own, book_.open_items) + " посочва документ № " +
                      numbers_of(own, book_.open_items) +
                      " на същия контрагент; сумата е разпределена от най-стария падеж.");
}

std::optional<LineProposal> StatementMatcher::by_counterparty_sum(const StatementLine& line,
                                                                  std::optional<Id> counterparty) {
    if (!counterparty) return std::nullopt;
    // The oldest document with exactly this remainder wins when several have it. This pass runs
    // before by_counterparty_oldest, so an exact match is preferred to spreading the sum over
    // older documents.
    for (std::size_t index : open_items_of(*counterparty, line.credit)) {
        if (remaining_[index] != line.amount_minor) continue;
        const std::string number = book_.open_items[index].document_number.value_or("—");
        return settle(
            take_in_order({index}, line.amount_minor), counterparty,
            "Контрагентът съвпада и сумата е равна на остатъка по документ № " + number + ".");
    }
    return std::nullopt;
}

std::optional<LineProposal> StatementMatcher::by_counterparty_oldest(
    const StatementLine& line, std::optional<Id> counterparty) {
    if (!counterparty) return std::nullopt;
    auto allocations = take_in_order(open_items_of(*counterparty, line.credit), line.amount_minor);
    if (allocations.empty()) return std::nullopt;
    // Counted before the allocations are moved into settle; the arguments of a call may be
    // evaluated in either order, so reading the size there could find an emptied vector.
    const std::size_t count = allocations.size();
    return settle(std::move(allocations), counterparty,
                  "Контрагентът съвпада; сумата е разпределена от най-стария падеж (" +
                      std::to_string(count) + (count == 1 ? " документ)." : " документа)."));
}

std::optional<LineProposal> StatementMatcher::by_own_account(const StatementLine& line) const {
    // Without an IBAN there is nothing to go by, and an empty one could equal that of an account
    // kept without any.
    if (line.counterparty_iban.empty()) return std::nullopt;
    for (const AccountView& account : book_.accounts) {
        // The account of the statement itself is passed over, since a transfer needs a second
        // account. The IBANs are compared as they stand, so both must be in the same normalised
        // form.
        if (account.id == book_.account_id || account.iban != line.counterparty_iban) continue;
        LineProposal proposal;
        proposal.kind = ProposalKind::transfer;
        proposal.other_account_id = account.id;
        proposal.reason =
            "IBAN на другата страна е на сметка „" + account.name + "“: вътрешен трансфер.";
        return proposal;
    }
    return std::nullopt;
}

}  // namespace krestal
