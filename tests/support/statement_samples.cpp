/*
 * Builds a bank statement as camt.053 text by joining strings, without an XML library. camt053_xml
 * writes the frame, the period and the account, then calls balance for the opening and closing
 * figures and entry for each movement; both take the unsigned figure from amount and state the
 * direction in a mark of its own. Names, references and remittance texts go through escaped, while
 * dates, IBANs and currency codes are inserted as given. Nothing is added up: with an opening of
 * 10000 and one credit of 2500, the caller must supply 12500 as closing for the statement to
 * balance.
 */
#include "support/statement_samples.h"

#include <cstdlib>

#include "utils/money.h"

namespace krestal::testing {
namespace {

// Works in one pass over the input, so the ampersand that a replacement brings in isn't escaped a
// second time.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The sign is dropped: -1250 and 1250 give the same figure, so the caller has to write the
// direction beside it.
std::string amount(Minor minor, const std::string& currency) {
    return "<Amt Ccy=\"" + currency + "\">" + minor_to_decimal(std::llabs(minor)) + "</Amt>";
}

// The direction comes from the sign of the amount, and zero counts as a credit.
std::string balance(const char* code, Minor minor, const std::string& date,
                    const std::string& currency) {
    return "<Bal><Tp><CdOrPrtry><Cd>" + std::string(code) + "</Cd></CdOrPrtry></Tp>" +
           amount(minor, currency) + "<CdtDbtInd>" + (minor < 0 ? "DBIT" : "CRDT") +
           "</CdtDbtInd><Dt><Dt>" + date + "</Dt></Dt></Bal>\n";
}

// Here the direction comes from credit alone, unlike in balance: a negative amount with credit
// true is still marked CRDT. The elements stand in the sequence the camt.053 schema sets, so a new
// one has to go in at its place, not just at the end.
std::string entry(const SampleEntry& line, const std::string& currency) {
    // The other party is the payer (Dbtr) of money coming in and the payee (Cdtr) of money going
    // out.
    const char* party = line.credit ? "Dbtr" : "Cdtr";
    std::string xml = "<Ntry>";
    if (!line.reference.empty()) xml += "<NtryRef>" + escaped(line.reference) + "</NtryRef>";
    xml += amount(line.amount_minor, currency);
    xml += "<CdtDbtInd>";
    xml += line.credit ? "CRDT" : "DBIT";
    xml += "</CdtDbtInd>";
    xml += "<Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>" + line.booking_date + "</Dt></BookgDt>";
    if (!line.reference.empty()) {
        xml += "<AcctSvcrRef>" + escaped(line.reference) + "</AcctSvcrRef>";
    }
    const std::string party_tag(party);
    xml += "<BkTxCd/><NtryDtls><TxDtls>";
    if (!line.end_to_end.empty()) {
        xml += "<Refs><EndToEndId>" + escaped(line.end_to_end) + "</EndToEndId></Refs>";
    }
    xml += "<RltdPties><";
    xml +=
        party_tag + "><Pty><Nm>" + escaped(line.counterparty) + "</Nm></Pty></" + party_tag + ">";
    if (!line.counterparty_iban.empty()) {
        xml += "<";
        xml += party_tag + "Acct><Id><IBAN>" + line.counterparty_iban + "</IBAN></Id></" +
               party_tag + "Acct>";
    }
    xml += "</RltdPties><RmtInf><Ustrd>";
    xml += escaped(line.remittance);
    xml += "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    return xml;
}

}  // namespace

std::string camt053_xml(const SampleStatement& statement) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">\n"
        "<BkToCstmrStmt><GrpHdr><MsgId>VELTRANO-TEST</MsgId>"
        "<CreDtTm>" +
        statement.to_date + "T18:00:00</CreDtTm></GrpHdr>\n<Stmt><Id>1</Id>";
    xml += "<FrToDt><FrDtTm>" + statement.from_date + "T00:00:00</FrDtTm><ToDtTm>" +
           statement.to_date + "T23:59:59</ToDtTm></FrToDt>\n";
    xml += "<Acct><Id><IBAN>" + statement.account_iban + "</IBAN></Id><Ccy>" + statement.currency +
           "</Ccy></Acct>\n";
    xml += balance("OPBD", statement.opening_minor, statement.from_date, statement.currency);
    xml += balance("CLBD", statement.closing_minor, statement.to_date, statement.currency);
    for (const SampleEntry& line : statement.entries) xml += entry(line, statement.currency);
    xml += "</Stmt></BkToCstmrStmt></Document>\n";
    return xml;
}

}  // namespace krestal::testing
