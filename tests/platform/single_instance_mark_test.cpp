// The running copy's mark as a start reads it from an owner file's name beside the lock.
#include "platform/single_instance_io.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace io = platform::single_instance_io;

namespace {

// A mark as this process makes it, with its process number written over by `digits`.
std::string MarkWithNumber(const std::string& digits) {
    std::string mark = io::new_mark();
    mark.replace(0, digits.size(), digits);
    return mark;
}

}  // namespace

TEST(SingleInstanceMark, AnOwnerFilesNameGivesBackTheMarkItWasMadeOf) {
    const std::string mark = io::new_mark();
    ASSERT_TRUE(io::is_whole_mark(mark));
    EXPECT_EQ(io::mark_of_owner_file("Zarvok", io::owner_file_name("Zarvok", mark)), mark);
    EXPECT_EQ(io::mark_of_owner_file("Other", io::owner_file_name("Zarvok", mark)), "");
    EXPECT_EQ(io::mark_of_owner_file("Zarvok", "Zarvok.start.lock"), "");
}

// Ten digits reach past the largest process number; cut down to fit one, they would name another
// process, the running copy's even (4294971688 is 4392 past 2^32).
TEST(SingleInstanceMark, ANumberPastTheLargestProcessNumberNamesNoProcess) {
    const struct {
        const char* digits;
        pid_t process;
    } cases[] = {
        {"0000004392", 4392},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"4000004392", 0},
        {"4294971688", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.digits);
        const std::string mark = MarkWithNumber(row.digits);
        ASSERT_TRUE(io::is_whole_mark(mark));
        EXPECT_EQ(io::process_of_mark(mark), row.process);
    }
}
