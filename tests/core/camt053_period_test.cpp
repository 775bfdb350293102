// An entry booked on a day outside the period its statement names: read as
// the bank wrote it, with a note the review shows before booking.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "statements/camt053_reader.h"
#include "support/camt053_fragments.h"

namespace krestal {
namespace {

using namespace testing;

// Writes one entry of 1.00 for each day, using the day as its reference too, and returns a row of
// date and note for each line read. One string comparison then checks the order, the dates and the
// notes together.
std::string notes_of(const std::string& period, const std::vector<std::string>& days) {
    std::string entries;
    for (const std::string& day : days) entries += entry("1.00", "CRDT", day, day);
    const std::string xml = camt("001.02", "", statement(period + entries));
    const StatementFile file = read_camt053(xml);
    std::string notes;
    for (const StatementLine& line : file.statements.at(0).lines) {
        notes += line.booking_date + ": " + line.note + "\n";
    }
    return notes;
}

// Runs from the first second of one day to the last second of the other, so both named days belong
// to the period.
std::string period(const std::string& from, const std::string& to) {
    return "<FrToDt><FrDtTm>" + from + "T00:00:00</FrDtTm><ToDtTm>" + to +
           "T23:59:59</ToDtTm></FrToDt>\n";
}

// The days sit right at the edges: the first and last day of January get an empty note, and the
// day on either side of them gets the warning.
TEST(Camt053Period, AnEntryBookedOutsideTheStatementsPeriodIsNoted) {
    EXPECT_EQ(notes_of(period("2026-01-01", "2026-01-31"),
                       {"2025-12-31", "2026-01-01", "2026-01-31", "2026-02-01"}),
              "2025-12-31: Датата на осчетоводяване 2025-12-31 е извън периода на извлечението "
              "(2026-01-01 – 2026-01-31); проверете реда, преди да го осчетоводите.\n"
              "2026-01-01: \n"
              "2026-01-31: \n"
              "2026-02-01: Датата на осчетоводяване 2026-02-01 е извън периода на извлечението "
              "(2026-01-01 – 2026-01-31); проверете реда, преди да го осчетоводите.\n");
}

// Even a day in 1999 stays without a note, as there are no bounds to compare it with.
TEST(Camt053Period, WithoutAPeriodNothingIsNoted) {
    EXPECT_EQ(notes_of("", {"1999-01-01", "2026-01-10"}), "1999-01-01: \n2026-01-10: \n");
}

}  // namespace
}  // namespace krestal
