#pragma once

// Bank statements of our own making, as a bank would send them: camt.053 XML
// for the tests, the screenshots and the benchmarks.

#include <string>
#include <vector>

#include "db/records.h"

namespace krestal::testing {

struct SampleEntry {
    std::string booking_date;
    bool credit = true;
    Minor amount_minor = 0;
    std::string counterparty;
    std::string counterparty_iban;
    std::string remittance;
    std::string reference;   // the bank's; none when empty
    std::string end_to_end;  // the payer's reference; none when empty
};

struct SampleStatement {
    std::string account_iban;
    std::string currency = "EUR";
    std::string from_date;
    std::string to_date;
    Minor opening_minor = 0;
    Minor closing_minor = 0;
    std::vector<SampleEntry> entries;
};

// One statement as camt.053.001.08 XML.
std::string camt053_xml(const SampleStatement& statement);

}  // namespace krestal::testing
