// A second process of the program at work on the same file, for the tests of a
// restore: books one adjustment after another on the first account and, once
// each is committed, writes its description as a line to the acknowledgement
// file. A booking that fails writes "failed: " and the error instead. Ends when
// the stop file exists. Usage: veltrano_booking_loop DATABASE ACK_FILE STOP_FILE
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/database.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: veltrano_booking_loop DATABASE ACK_FILE STOP_FILE\n");
        return 2;
    }
    const krestal::Database database{std::filesystem::path(argv[1])};
    std::ofstream acknowledged(argv[2], std::ios::app);
    const std::filesystem::path stop(argv[3]);
    for (long number = 1; !std::filesystem::exists(stop); ++number) {
        const std::string description = "child-" + std::to_string(number);
        try {
            krestal::AdjustmentRequest booking;
            booking.transaction_date = database.today();
            booking.account_id = database.list_accounts().front().id;
            booking.amount_minor = 1;
            booking.description = description;
            database.create_adjustment(booking);
            acknowledged << description << std::endl;
        } catch (const std::exception& failure) {
            acknowledged << "failed: " << failure.what() << std::endl;
        }
    }
    return 0;
}
