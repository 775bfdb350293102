#pragma once

// camt.053 documents written piece by piece, for the reader's tests: a
// document of any version around statements, balances, entries and their
// transaction details, and where a piece stands in the text.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "statements/camt053_reader.h"
#include "statements/statement.h"
#include "utils/errors.h"

namespace krestal::testing {

// What reading a statement file says when it refuses it; "read" when it does not.
inline std::string refusal_of(const std::string& xml) {
    try {
        read_camt053(xml);
    } catch (const ValidationError& error) {
        return error.what();
    }
    return "read";
}

// The line the n-th (0-based) occurrence of `needle` stands on.
inline int line_of(const std::string& text, const std::string& needle, int occurrence = 0) {
    std::size_t at = text.find(needle);
    for (int i = 0; i < occurrence && at != std::string::npos; ++i) at = text.find(needle, at + 1);
    EXPECT_NE(at, std::string::npos) << needle;
    int line = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

// A camt.053 document of one version around the <Stmt> elements of `body`,
// which is written without prefixes: with `prefix` every element gets it
// (and the namespace is bound to it); without a version there is no namespace.
inline std::string camt(const std::string& version, const std::string& prefix,
                        const std::string& body) {
    const std::string ns = "urn:iso:std:iso:20022:tech:xsd:camt.053." + version;
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (version.empty()) {
        document += "<Document>\n";
    } else if (prefix.empty()) {
        document += "<Document xmlns=\"" + ns + "\">\n";
    } else {
        document += "<Document xmlns:" + prefix + "=\"" + ns + "\">\n";
    }
    document += "<BkToCstmrStmt>\n<GrpHdr><MsgId>MSG-1</MsgId></GrpHdr>\n" + body +
                "</BkToCstmrStmt>\n</Document>\n";
    if (!prefix.empty()) {
        document = std::regex_replace(document, std::regex("<(/?)(\\w)"), "<$1" + prefix + ":$2");
    }
    return document;
}

inline std::string balance(const std::string& code, const std::string& amount,
                           const std::string& sign, const std::string& date) {
    return "<Bal><Tp><CdOrPrtry><Cd>" + code + "</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">" + amount +
           "</Amt><CdtDbtInd>" + sign + "</CdtDbtInd><Dt><Dt>" + date + "</Dt></Dt></Bal>\n";
}

// An entry without details; `status` is the whole <Sts> element.
inline std::string entry(const std::string& amount, const std::string& sign,
                         const std::string& date, const std::string& reference,
                         const std::string& status = "<Sts>BOOK</Sts>") {
    return "<Ntry>\n<NtryRef>" + reference + "</NtryRef><Amt Ccy=\"EUR\">" + amount +
           "</Amt>\n<CdtDbtInd>" + sign + "</CdtDbtInd>" + status + "\n<BookgDt><Dt>" + date +
           "</Dt></BookgDt>\n</Ntry>\n";
}

inline std::string statement(const std::string& inside) {
    return "<Stmt>\n<Id>1</Id>\n<Acct><Id><IBAN>BG80BNBG96611020345678</IBAN></Id></Acct>\n" +
           inside + "</Stmt>\n";
}

// The amount of the statement's opening or closing balance in its own currency.
inline std::optional<std::int64_t> opening_of(const Statement& statement) {
    const auto balance = opening_balance(statement, statement.currency);
    return balance ? std::optional(balance->amount_minor) : std::nullopt;
}
inline std::optional<std::int64_t> closing_of(const Statement& statement) {
    const auto balance = closing_balance(statement, statement.currency);
    return balance ? std::optional(balance->amount_minor) : std::nullopt;
}

// ---- Entries with transaction details ----

// A booked entry of `amount` EUR in direction `sign` with the given
// <TxDtls> bodies.
inline std::string batch(const std::string& amount, const std::string& sign,
                         const std::vector<std::string>& details,
                         const std::string& currency = "EUR") {
    std::string xml = "<Ntry>\n<Amt Ccy=\"" + currency + "\">" + amount + "</Amt><CdtDbtInd>" +
                      sign +
                      "</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>2026-03-02</Dt></BookgDt>\n"
                      "<AcctSvcrRef>BATCH</AcctSvcrRef><AddtlNtryInf>Група</AddtlNtryInf>\n"
                      "<NtryDtls>\n";
    for (const std::string& detail : details) xml += "<TxDtls>" + detail + "</TxDtls>\n";
    return xml + "</NtryDtls>\n</Ntry>\n";
}

// A detail's own amount as version 001.04 on writes it, and as every version
// writes it inside the amount details.
inline std::string own(const std::string& amount, const std::string& currency = "EUR") {
    return "<Amt Ccy=\"" + currency + "\">" + amount + "</Amt>";
}
inline std::string in_details(const std::string& amount, const std::string& currency = "EUR") {
    return "<AmtDtls><TxAmt><Amt Ccy=\"" + currency + "\">" + amount + "</Amt></TxAmt></AmtDtls>";
}
inline std::string paid_by(const std::string& name, const std::string& text) {
    return "<RltdPties><Dbtr><Nm>" + name + "</Nm></Dbtr></RltdPties><RmtInf><Ustrd>" + text +
           "</Ustrd></RmtInf>";
}

}  // namespace krestal::testing
